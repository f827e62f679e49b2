/*
 * Builds the spoken description of a line by collecting the parts that hold, in a fixed order, and
 * joining them.
 */
#include "OrvoUI/Model/LineState.h"

#include <vector>

namespace OrvoUI::Model {

std::string LineState::accessibilityValue() const {
    std::vector<std::string> parts;
    if (bookmarked) parts.emplace_back("Bookmarked");
    if (highlighted) parts.emplace_back("Highlighted");
    if (playing) parts.emplace_back("Playing");
    if (translation) parts.push_back("Translation: " + *translation);
    std::string out;
    for (const auto& part : parts) {
        // No part is ever empty, so an empty result means the first part.
        if (!out.empty()) out += ", ";
        out += part;
    }
    return out;
}

}  // namespace OrvoUI::Model
