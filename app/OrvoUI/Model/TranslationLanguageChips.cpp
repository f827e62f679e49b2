/*
 * Walks the destinations and derives each chip's state and texts from the set of enabled ones
 * alone.
 */
#include "OrvoUI/Model/TranslationLanguageChips.h"

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

std::vector<TranslationLanguageChip> translationLanguageChips(
    const std::set<TranslationDestination>& enabled) {
    std::vector<TranslationLanguageChip> chips;
    for (const TranslationDestination destination : allCases<TranslationDestination>()) {
        TranslationLanguageChip chip;
        chip.destination = destination;
        chip.on = enabled.count(destination) > 0;
        // With only English enabled, its chip is the last one; with two enabled, or none, no chip
        // is.
        chip.last = chip.on && enabled.size() == 1;
        const std::string name(label(destination));
        if (chip.last) {
            chip.help = std::string(lastTranslationLanguageText);
        } else {
            // The tooltip names what a click would change, so an enabled French chip reads "Hide
            // French in Translate to".
            chip.help = (chip.on ? "Hide " : "Offer ") + name + " in Translate to";
        }
        chip.value = chip.on ? "On" : "Off";
        chips.push_back(std::move(chip));
    }
    return chips;
}

}  // namespace OrvoUI::Model
