/*
 * Compares two summaries as multisets of item keys. Old items are counted, each new item uses up
 * one matching count or is reported as added, and the counts left over are reported as removed.
 * Keys serve only for matching; the reported text keeps its case and spacing.
 */
#include "OrvoUI/Model/SummaryDiff.h"

#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <unordered_map>

namespace OrvoUI::Model {
namespace {

// The parts are joined before comparison, so number "2." with text "Send" matches a bare text "2.
// Send": under "Tasks" both give "tasks|2. send".
std::string itemKey(const std::string& sectionTitle, const SummaryItem& item) {
    std::string joined;
    for (const std::optional<std::string>& part : {item.number, item.owner}) {
        if (part) joined += *part + " ";
    }
    joined += item.text;
    return platform::text::lowercased(sectionTitle) + "|" +
           unicode::collapseWhiteSpace(platform::text::lowercased(joined));
}

std::string itemDisplay(const SummaryItem& item) {
    std::string text;
    if (item.number) text = *item.number + " ";
    if (item.owner) text += *item.owner + " – ";
    return text + item.text;
}

}  // namespace

SummaryDiff SummaryDiff::compare(const std::vector<SummarySection>& old,
                                 const std::vector<SummarySection>& new_) {
    std::unordered_map<std::string, std::int64_t> counts;
    for (const SummarySection& section : old) {
        for (const SummaryItem& item : section.items) ++counts[itemKey(section.title, item)];
    }
    SummaryDiff diff;
    for (const SummarySection& section : new_) {
        for (const SummaryItem& item : section.items) {
            auto it = counts.find(itemKey(section.title, item));
            if (it != counts.end() && it->second >= 1) {
                --it->second;
                ++diff.unchanged;
            } else {
                diff.added.push_back({section.title, itemDisplay(item)});
            }
        }
    }
    // Has to follow the pass over the new items, which leaves only unmatched counts. Three equal
    // old items against one new leave a count of 2, so the first two are reported.
    for (const SummarySection& section : old) {
        for (const SummaryItem& item : section.items) {
            auto it = counts.find(itemKey(section.title, item));
            if (it != counts.end() && it->second >= 1) {
                --it->second;
                diff.removed.push_back({section.title, itemDisplay(item)});
            }
        }
    }
    return diff;
}

}  // namespace OrvoUI::Model
