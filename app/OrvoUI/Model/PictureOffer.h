#pragma once
// A picture found in a file added to context, which the AI may be asked to
// describe into that context item.

#include "OrvoUI/Model/FreshID.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <string>

namespace OrvoUI::Model {

struct PictureOffer {
    std::string id = freshID();
    std::string itemID{};  // the context item the picture came from
    std::string fileName{};
    FileToText::Picture picture{};

    bool operator==(const PictureOffer&) const = default;
};

}  // namespace OrvoUI::Model
