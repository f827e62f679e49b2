#pragma once
// A summary translation under way, filled in one piece at a time, or a failed
// one that a later run resumes. It has no equality, so the model announces
// every assignment of the drafts.

#include <cstdint>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

struct SummaryTranslationDraft {
    // Stands in for a line's translation until its first piece arrives.
    static constexpr std::string_view pendingMarker = "\u2026";

    // The whole document as it stands: translated lines, untouched lines and
    // lines holding their prefix and the marker, joined by "\n".
    std::string markdown{};
    std::int64_t completed = 0;  // steps of the plan translated
    std::int64_t total = 0;      // steps in the plan
    bool failed = false;         // the owning run ended with an error
    std::string requestID{};     // the owning run

    // 0 while there is nothing to do.
    double fraction() const {
        return total > 0 ? static_cast<double>(completed) / static_cast<double>(total) : 0.0;
    }
};

}  // namespace OrvoUI::Model
