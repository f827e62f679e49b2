#pragma once
// The files a folder scan found for a meeting's context, offered for review
// before any of them is added.

#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct ContextProposal {
    // One file; files are told apart by path.
    struct File {
        std::string path{};
        std::string name{};
        std::int64_t bytes = 0;
        std::string text{};   // the text read
        bool chosen = false;  // ticked for adding
        std::vector<FileToText::Picture> pictures{};
        std::vector<std::string> notes{};

        bool operator==(const File&) const = default;
    };

    std::string folder{};  // the scanned folder
    std::vector<File> files{};
    std::int64_t leftOut = 0;   // further files found but not offered
    bool stoppedEarly = false;  // the folder was too big to read to the end

    // The ticked files, and their texts' user-perceived characters.
    std::int64_t chosenCount() const;
    std::int64_t chosenCharacters() const;

    bool operator==(const ContextProposal&) const = default;
};

}  // namespace OrvoUI::Model
