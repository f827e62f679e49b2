#pragma once
// What a paragraph's translation block shows: the paragraph's translated
// lines and refined text summed up, the block's overall status, the text a
// copy puts on the clipboard and the screen reader's elements. Plain values;
// the QML block draws from them.

#include "OrvoUI/Model/TranslationLanguages.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct ParagraphTranslationState;

struct TranslationBlock {
    struct Line {
        std::string id;
        // Present once the line is done.
        std::optional<std::string> text{};
        // Absent without a translation entry or in the target language.
        std::optional<LineTranslationStatus> status{};

        bool operator==(const Line&) const = default;
    };

    enum class Placement { below, beside };

    // One invisible element for a screen reader.
    struct AccessibleElement {
        std::string identifier;
        std::string label;
        LineTranslationStatus status = LineTranslationStatus::pending;

        bool operator==(const AccessibleElement&) const = default;
    };

    static constexpr double maxBelowWidth = 700;  // beyond the leading inset

    // The refined text when not empty, else the done lines' texts joined by
    // single spaces.
    static std::string shownText(const ParagraphTranslationState& state);
    static bool allShown(const ParagraphTranslationState& state);
    static bool pending(const ParagraphTranslationState& state);
    // A pending block or one with a refined text, even empty, is not failed.
    static bool failed(const ParagraphTranslationState& state);
    static LineTranslationStatus status(const ParagraphTranslationState& state);
    // "Pending", "Done", "Refined" or "Failed".
    static std::string statusWord(LineTranslationStatus status);
    // None: the width is not limited.
    static std::optional<double> maxWidth(Placement placement, double leadingInset);
    // The paragraph's element first, then one per line with a status, or one
    // for the refined text.
    static std::vector<AccessibleElement> accessibleElements(
        const std::string& firstLineID, const ParagraphTranslationState& state);
};

struct ParagraphTranslationState {
    std::vector<TranslationBlock::Line> lines{};
    std::optional<std::string> refined{};
    bool refining = false;
    bool failed = false;
    std::string target{};

    // A state without content is not shown.
    bool hasContent() const;
    // The line's text when it is done.
    std::optional<std::string> text(const std::string& lineID) const;

    bool operator==(const ParagraphTranslationState&) const = default;
};

}  // namespace OrvoUI::Model
