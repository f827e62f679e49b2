/*
 * Builds a PDF in memory as a list of object bodies, then numbers and joins them, noting where
 * each begins for the cross-reference table. An object's number is its place in the list plus one,
 * so references written ahead of their objects depend on the order of the pushes.
 */
#include "testing/SimplePdf.h"

#include <cstdio>
#include <sstream>

namespace platform::testing {

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A bare parenthesis or backslash would change where a PDF string ends, so "a(b" becomes
        // "a\(b".
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string simplePdf(const std::vector<SimplePdfPage>& pages,
                      const std::map<std::string, std::string>& info) {
    // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its
    // contents for each page.
    std::vector<std::string> objects;
    std::string kids;
    // Page i is object 4 + 2i and its contents 5 + 2i, so two pages give "4 0 R 6 0 R ".
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& page = pages[i];
        std::ostringstream content;
        // With the default size and height the first baseline is 792 - 2 * 24 = 744 points up, and
        // T* steps down 24 * 1.4 = 33.6.
        content << "BT /F1 " << page.fontSize << " Tf " << page.fontSize * 1.4 << " TL "
                << page.fontSize << " " << page.height - 2 * page.fontSize << " Td";
        for (const auto& line : page.lines) content << " (" << escaped(line) << ") Tj T*";
        content << " ET";
        const std::string stream = content.str();
        std::ostringstream pageObject;
        pageObject << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.width << " "
                   << page.height << "] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                   << 5 + 2 * i << " 0 R >>";
        objects.push_back(pageObject.str());
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                          "\nendstream");
    }
    std::string infoReference;
    if (!info.empty()) {
        std::string entries;
        for (const auto& [key, value] : info) entries += "/" + key + " (" + escaped(value) + ") ";
        // Pushed last so the page numbers above stay true; with two pages it is object 8.
        objects.push_back("<< " + entries + ">>");
        infoReference = " /Info " + std::to_string(objects.size()) + " 0 R";
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before appending, so the offset points at the object's own number.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes: 10 digits, 5 digits, the letter, three
        // spaces and the newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
           infoReference + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace platform::testing
