/*
 * Turns a date range into its display label and into the earliest start a match may have. Both
 * functions switch over the same enumerators, so a new range needs a case in each.
 */
#include "OrvoUI/Model/SearchFilters.h"

namespace OrvoUI::Model {

std::string_view label(SearchDateRange range) {
    switch (range) {
        case SearchDateRange::any:
            return "Any time";
        case SearchDateRange::today:
            return "Today";
        case SearchDateRange::week:
            return "Past 7 days";
        case SearchDateRange::month:
            return "Past 30 days";
        case SearchDateRange::quarter:
            return "Past 90 days";
    }
    return {};
}

std::optional<double> since(SearchDateRange range, double now, const Calendar& calendar) {
    switch (range) {
        case SearchDateRange::any:
            return std::nullopt;
        case SearchDateRange::today:
            return startOfDay(now, calendar);
        case SearchDateRange::week:
            // Counts from the present moment, not from midnight: at 15:00 the limit is 15:00 seven
            // days earlier.
            return addingDays(now, -7, calendar);
        case SearchDateRange::month:
            return addingDays(now, -30, calendar);
        case SearchDateRange::quarter:
            return addingDays(now, -90, calendar);
    }
    return std::nullopt;
}

}  // namespace OrvoUI::Model
