/*
 * Writes an instant as UTC text and reads such text back strictly. parse() walks the text from
 * left to right with one position, which digits() and expect() move forward only on success; the
 * first mismatch ends it with nothing. It checks the field ranges, then the calendar date, and
 * applies the zone offset last. No state is kept between calls.
 */
#include "OrvoAnalytics/AnalyticsClock.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace OrvoAnalytics {
namespace {

// Reads exactly `count` ASCII digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count) {
    // Too short a text fails before any character is read. The callers ask for at most four
    // digits, so value cannot overflow.
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    // The bound is tested first, so the end of the text counts as a mismatch.
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string AnalyticsClock::format(double secondsSince1970) {
    // floor, not a cast, keeps the fraction positive before 1970: -0.25 becomes -1 and 0.75,
    // written as 23:59:59.750 on the last day of 1969.
    const double wholeSeconds = std::floor(secondsSince1970);
    auto millis = static_cast<int>(std::floor((secondsSince1970 - wholeSeconds) * 1000.0));
    // Rounding can lift the fraction to a full 1: for -1e-20 the difference is 1.0, giving 1000,
    // which would print as four digits.
    if (millis > 999) millis = 999;
    const auto t = static_cast<std::time_t>(wholeSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:03d}Z", tm.tm_year + 1900,
                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

std::optional<double> AnalyticsClock::parse(std::string_view text) {
    std::size_t pos = 0;
    const auto year = digits(text, pos, 4);
    if (!year || !expect(text, pos, '-')) return std::nullopt;
    const auto month = digits(text, pos, 2);
    if (!month || !expect(text, pos, '-')) return std::nullopt;
    const auto day = digits(text, pos, 2);
    if (!day || !expect(text, pos, 'T')) return std::nullopt;
    const auto hour = digits(text, pos, 2);
    if (!hour || !expect(text, pos, ':')) return std::nullopt;
    const auto minute = digits(text, pos, 2);
    if (!minute || !expect(text, pos, ':')) return std::nullopt;
    const auto second = digits(text, pos, 2);
    if (!second || !expect(text, pos, '.')) return std::nullopt;
    // Digits past the ninth are read but carry no weight.
    long long fractionDigits = 0;
    // The scale grows with each digit kept, so ".042" becomes 42 / 1000. Nine digits fit easily in
    // a long long.
    double fractionScale = 1;
    const std::size_t fractionStart = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (pos - fractionStart < 9) {
            fractionDigits = fractionDigits * 10 + (text[pos] - '0');
            fractionScale *= 10;
        }
        ++pos;
    }
    // A dot must be followed by at least one digit.
    if (pos == fractionStart) return std::nullopt;
    const double fraction = static_cast<double>(fractionDigits) / fractionScale;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
        *second > 60) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        const auto offsetHours = digits(text, pos, 2);
        const auto offsetMinutes = offsetHours ? digits(text, pos, 2) : std::nullopt;
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) return std::nullopt;
        // "+0130" gives 5400 seconds and "-0130" gives -5400.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Anything left after the zone refuses the whole text.
    if (pos != text.size()) return std::nullopt;

    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // timegm reads the fields as UTC, where mktime would apply the machine's own zone.
    const std::time_t t = timegm(&tm);
    // timegm normalises out-of-range days (Feb 31); such dates are refused.
    if (tm.tm_mday != *day || tm.tm_mon != *month - 1) return std::nullopt;
    // The offset is taken off after the date check, so it may cross midnight without being
    // refused: 00:30+0130 is 23:00 UTC the day before.
    return static_cast<double>(t) + fraction - offsetSeconds;
}

}  // namespace OrvoAnalytics
