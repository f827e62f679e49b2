#pragma once
// What the translation language picker shows of each target language: one
// chip per destination in declaration order, whether it is offered, whether
// it is the only one offered, and the texts its tooltip and screen reader
// give. The last one on cannot be switched off and says so beforehand.

#include "OrvoUI/Model/TranslationLanguages.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

inline constexpr std::string_view lastTranslationLanguageText = "At least one language stays on";

struct TranslationLanguageChip {
    TranslationDestination destination = TranslationDestination::vietnamese;
    // Offered in "Translate to"; also the chip's selected state.
    bool on = false;
    // The only one offered.
    bool last = false;
    // The tooltip.
    std::string help{};
    // The screen reader's value: "On" or "Off".
    std::string value{};

    bool operator==(const TranslationLanguageChip&) const = default;
};

std::vector<TranslationLanguageChip> translationLanguageChips(
    const std::set<TranslationDestination>& enabled);

}  // namespace OrvoUI::Model
