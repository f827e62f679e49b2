#pragma once
// A calendar as the app's date texts and date filters use it: the Gregorian
// calendar in one time zone and locale. Passing it in (rather than reading
// the process's zone) lets callers and tests fix both.

#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

struct Calendar {
    // IANA zone id, e.g. "Europe/London", ICU's fixed-offset "GMT+05:30",
    // or a POSIX rule with daylight-saving dates (see TimeZoneRule.h)
    std::string timeZone = "UTC";
    std::string locale = "en_GB";  // ICU locale id (week rules)

    // The host's time zone as the C library reads TZ and /etc/localtime,
    // and the process's default locale.
    static Calendar current();

    bool operator==(const Calendar&) const = default;
};

// Formats a point in time (seconds since 1970) with an ICU date pattern in the
// calendar's time zone, using the given locale's names (not the calendar's).
std::string formatDate(double at, const Calendar& calendar, std::string_view pattern,
                       std::string_view locale);

// Midnight that begins the day of `at` in the calendar's zone; none when ICU
// cannot compute it (for example a non-finite time).
std::optional<double> startOfDay(double at, const Calendar& calendar);

// `at` moved by whole calendar days, keeping the wall-clock time across
// daylight-saving changes; none when ICU cannot compute it.
std::optional<double> addingDays(double at, int days, const Calendar& calendar);

// Seconds from `at` until the next midnight in the calendar's zone; none
// when ICU cannot say.
std::optional<double> secondsToNextDay(double at, const Calendar& calendar);

// Whether both times lie in one week of the year by the locale's rules (its
// first weekday and first week); none when ICU cannot compute it.
std::optional<bool> sameWeek(double a, double b, const Calendar& calendar);

// The moment the calendar's zone shows that date and time (month 1 to 12);
// none when ICU does not know the zone or the fields name no such moment.
std::optional<double> dateAt(const Calendar& calendar, int year, int month, int day, int hour,
                             int minute, int second);

}  // namespace OrvoUI::Model
