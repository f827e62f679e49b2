#pragma once
// What changed between two versions of a meeting's summary: items added and
// removed by section, and how many stayed. Items match on section title,
// number, owner and text, ignoring case and spacing; bullets, priorities,
// edit flags and citations take no part.

#include "OrvoUI/Model/Summary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SummaryDiff {
    struct Change {
        std::string section{};
        std::string text{};  // the item as shown: "2. Ann – Send the deck"

        bool operator==(const Change&) const = default;
    };

    std::vector<Change> added{};    // in new-version order
    std::vector<Change> removed{};  // in old-version order
    std::int64_t unchanged = 0;

    // Equal items are matched by count: of several equal old items, the
    // first ones are reported removed.
    static SummaryDiff compare(const std::vector<SummarySection>& old,
                               const std::vector<SummarySection>& new_);

    bool isEmpty() const { return added.empty() && removed.empty(); }

    bool operator==(const SummaryDiff&) const = default;
};

}  // namespace OrvoUI::Model
