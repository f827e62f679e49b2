#pragma once
// The filters of the library search: a date range, a person, a template,
// whether action items exist, and a workspace.

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/RawValues.h"

#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

enum class SearchDateRange { any, today, week, month, quarter };

constexpr auto rawValueTable(SearchDateRange) {
    return platform::rawValues<SearchDateRange>({
        {SearchDateRange::any, "any"},
        {SearchDateRange::today, "today"},
        {SearchDateRange::week, "week"},
        {SearchDateRange::month, "month"},
        {SearchDateRange::quarter, "quarter"},
    });
}

std::string_view label(SearchDateRange range);

// Earliest start of a matching meeting (seconds since 1970): none for `any`;
// midnight of today for `today`; else `now` moved back 7, 30 or 90 calendar
// days (following daylight-saving changes). None when the calendar cannot
// compute the date.
std::optional<double> since(SearchDateRange range, double now, const Calendar& calendar);

struct SearchFilters {
    SearchDateRange dateRange = SearchDateRange::any;
    std::optional<std::string> personID{};   // participant or linked speaker
    std::optional<std::string> template_{};  // summary template name
    bool hasActionItems = false;             // at least one action item not rejected
    std::optional<FolderScope> folder{};

    static SearchFilters none() { return {}; }
    bool isActive() const { return *this != none(); }

    bool operator==(const SearchFilters&) const = default;
};

}  // namespace OrvoUI::Model
