#pragma once
// The analytics time stamps: ISO 8601 in UTC with milliseconds and a
// trailing Z, e.g. 2025-03-07T14:05:09.042Z.

#include <optional>
#include <string>
#include <string_view>

namespace OrvoAnalytics {

struct AnalyticsClock {
    // Seconds since 1970 (UTC); a sub-millisecond remainder is truncated.
    static std::string format(double secondsSince1970);
    // Reads what format() writes: date parts joined by hyphens, "T", time
    // parts joined by colons, fractional seconds, and "Z" or a zone offset
    // without a colon (+0130). Nothing when the text is in another form.
    static std::optional<double> parse(std::string_view text);
};

}  // namespace OrvoAnalytics
