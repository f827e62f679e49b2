/*
 * Maps status words to their text, icon and colour, and supplies the sizes and spoken texts of the
 * other badges. The mapping also runs backwards: statusWordFromText() searches with the same texts
 * that statusWordText() returns, so the two cannot drift apart. Nothing here keeps state.
 */
#include "OrvoUI/DesignSystem/Components/BadgeRules.h"

#include <utility>

namespace OrvoUI::DesignSystem {

std::string_view statusWordText(StatusWord word) {
    switch (word) {
        case StatusWord::local:
            return "Local";
        case StatusWord::aiOn:
            return "AI on";
        case StatusWord::queued:
            return "Queued";
        case StatusWord::generating:
            return "Generating";
        case StatusWord::failed:
            return "Failed";
        case StatusWord::synced:
            return "Synced";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new word lacks a case.
    return {};
}

Model::Icon statusWordIcon(StatusWord word) {
    switch (word) {
        case StatusWord::local:
            return Model::Icon::lock;
        case StatusWord::aiOn:
            return Model::Icon::cloud;
        case StatusWord::queued:
            return Model::Icon::schedule;
        case StatusWord::generating:
            return Model::Icon::progressActivity;
        case StatusWord::failed:
            return Model::Icon::error;
        case StatusWord::synced:
            return Model::Icon::checkCircle;
    }
    return Model::Icon::lock;
}

// Words share colours here, so colour alone does not identify a word; the text and icon tell them
// apart.
Token statusWordColor(StatusWord word) {
    switch (word) {
        case StatusWord::local:
        case StatusWord::synced:
            return Token::localText;
        case StatusWord::aiOn:
        case StatusWord::generating:
            return Token::accentText;
        case StatusWord::queued:
            return Token::warnText;
        case StatusWord::failed:
            return Token::danger;
    }
    return Token::t1;
}

std::optional<StatusWord> statusWordFromText(std::string_view text) {
    // A new word must also be added to allStatusWords, or its text will not be found here.
    for (const StatusWord word : allStatusWords) {
        if (statusWordText(word) == text) {
            return word;
        }
    }
    return std::nullopt;
}

TagMetrics tagMetrics(double size) {
    if (size < 11) {
        return {5, 0, 4};
    }
    return {6, 2, 5};
}

PrivacyBadgeLook privacyBadgeLook(bool aiOn, const std::optional<std::string>& label) {
    // A missing label and an empty one differ: without a label the text is "AI on" or "AI off",
    // while an empty label leaves the text empty.
    std::string text = label ? *label : std::string(aiOn ? "AI on" : "AI off");
    // With the icon alone, the trailing padding drops from 9 to 7 to equal the leading one, which
    // keeps the icon centred.
    const bool iconOnly = label && label->empty();
    return {std::move(text), aiOn ? Model::Icon::cloud : Model::Icon::lock, 7, iconOnly ? 7.0 : 9.0,
            aiOn ? "AI on: transcript text is sent to your AI provider" : "AI off"};
}

std::string_view recordingPillName(bool paused) {
    return paused ? "Paused" : "Recording";
}

std::string langTagAccessibilityName(std::string_view text) {
    return "Language " + std::string(text);
}

}  // namespace OrvoUI::DesignSystem
