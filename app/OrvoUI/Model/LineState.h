#pragma once
// How one transcript line is shown: its marks, whether it is playing, its
// translation and the dimmed and editing looks. The host screen computes one
// per line; the line and paragraph views draw from it. A plain value.

#include "OrvoUI/Model/TranslationLanguages.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

struct LineState {
    bool bookmarked = false;
    bool highlighted = false;
    bool cited = false;
    bool playing = false;
    std::optional<std::string> translation{};
    std::optional<LineTranslationStatus> translationStatus{};
    bool dimmed = false;
    bool editing = false;

    // What a screen reader says of the state: "Bookmarked", "Highlighted",
    // "Playing" and "Translation: " with the text, those that hold joined by
    // ", "; empty for a plain line. Citing, dimming, editing and the
    // translation's progress are not voiced.
    std::string accessibilityValue() const;

    bool operator==(const LineState&) const = default;
};

}  // namespace OrvoUI::Model
