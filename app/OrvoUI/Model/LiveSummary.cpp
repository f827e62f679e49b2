/*
 * Applies a speaker's new name to a copy of the summary sections, leaving the caller's sections
 * untouched.
 */
#include "OrvoUI/Model/LiveSummary.h"

#include "OrvoUI/Model/SpeakerNameText.h"

namespace OrvoUI::Model {

std::vector<LiveSummarySection> renamingSpeaker(const std::vector<LiveSummarySection>& sections,
                                                std::string_view from, std::string_view to) {
    std::vector<LiveSummarySection> renamed = sections;
    // There is nothing to search for with an empty old name, and nothing to change when both names
    // are equal.
    if (from.empty() || from == to) return renamed;
    for (LiveSummarySection& section : renamed) {
        for (LiveSummaryItem& item : section.items) {
            item.text = SpeakerNameText::replacing(from, to, item.text);
        }
    }
    return renamed;
}

}  // namespace OrvoUI::Model
