#pragma once
// Small PDF files written by tests: pages of lines in a standard font, so a
// reader, renderer or recogniser can be checked on known text without any
// drawing library.

#include <map>
#include <string>
#include <vector>

namespace platform::testing {

struct SimplePdfPage {
    std::vector<std::string> lines;  // Latin-1 text, drawn top to bottom
    double fontSize = 24;
    double width = 612;  // points
    double height = 792;
};

// The bytes of a PDF with these pages (an empty list gives a document
// without pages).
// `info` becomes the document information (ASCII values).
std::string simplePdf(const std::vector<SimplePdfPage>& pages,
                      const std::map<std::string, std::string>& info = {});

}  // namespace platform::testing
