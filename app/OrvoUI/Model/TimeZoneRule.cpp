#include "OrvoUI/Model/TimeZoneRule.h"

#include <unicode/simpletz.h>
#include <unicode/unistr.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace OrvoUI::Model {
namespace {

constexpr long secondsPerDay = 86'400;
constexpr std::array<int, 12> commonMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A zone abbreviation: three or more letters, or any text of letters,
// digits and signs in angle brackets ("<+0530>").
bool skipName(std::string_view& s) {
    if (!s.empty() && s.front() == '<') {
        const auto close = s.find('>');
        if (close == std::string_view::npos || close < 4) return false;
        for (const char c : s.substr(1, close - 1))
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-') return false;
        s.remove_prefix(close + 1);
        return true;
    }
    std::size_t n = 0;
    while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
    if (n < 3) return false;
    s.remove_prefix(n);
    return true;
}

std::optional<long> number(std::string_view& s, std::size_t maxDigits) {
    std::size_t n = 0;
    long value = 0;
    while (n < s.size() && n < maxDigits && isDigit(s[n])) value = value * 10 + (s[n++] - '0');
    if (n == 0) return std::nullopt;
    s.remove_prefix(n);
    return value;
}

// [+|-]h[:mm[:ss]] in seconds, the hours at most `maxHours`.
std::optional<long> clockTime(std::string_view& s, long maxHours) {
    long sign = 1;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (s.front() == '-') sign = -1;
        s.remove_prefix(1);
    }
    const auto hours = number(s, 3);
    if (!hours || *hours > maxHours) return std::nullopt;
    long total = *hours * 3600;
    for (const long scale : {60L, 1L}) {
        if (s.empty() || s.front() != ':') break;
        s.remove_prefix(1);
        const auto part = number(s, 2);
        if (!part || *part > 59) return std::nullopt;
        total += *part * scale;
    }
    return sign * total;
}

// One change of the rule: a date form and the local time of day it happens
// at, in the time in force until then (seconds, may leave the day).
struct ChangeRule {
    enum class Form { weekOfMonth, julianDay, zeroBasedDay } form;
    int month = 0;  // 1 to 12; week 1 to 5 (5: the last); weekday 0 (Sunday) to 6
    int week = 0;
    int weekday = 0;
    int day = 0;  // Jn: 1 to 365 without 29 February; n: 0 to 365 with it
    long time = 2 * 3600;
};

std::optional<ChangeRule> changeRule(std::string_view& s) {
    ChangeRule rule{};
    if (s.empty()) return std::nullopt;
    if (s.front() == 'M') {
        s.remove_prefix(1);
        const auto month = number(s, 2);
        if (!month || *month < 1 || *month > 12 || s.empty() || s.front() != '.')
            return std::nullopt;
        s.remove_prefix(1);
        const auto week = number(s, 1);
        if (!week || *week < 1 || *week > 5 || s.empty() || s.front() != '.') return std::nullopt;
        s.remove_prefix(1);
        const auto weekday = number(s, 1);
        if (!weekday || *weekday > 6) return std::nullopt;
        rule.form = ChangeRule::Form::weekOfMonth;
        rule.month = static_cast<int>(*month);
        rule.week = static_cast<int>(*week);
        rule.weekday = static_cast<int>(*weekday);
    } else {
        const bool julian = s.front() == 'J';
        if (julian) s.remove_prefix(1);
        const auto day = number(s, 3);
        if (!day || *day > 365 || (julian && *day < 1)) return std::nullopt;
        rule.form = julian ? ChangeRule::Form::julianDay : ChangeRule::Form::zeroBasedDay;
        rule.day = static_cast<int>(*day);
    }
    if (!s.empty() && s.front() == '/') {
        s.remove_prefix(1);
        const auto time = clockTime(s, 167);
        if (!time) return std::nullopt;
        rule.time = *time;
    }
    return rule;
}

struct Rule {
    long standardOffset = 0;  // seconds east of UTC
    long daylightOffset = 0;
    ChangeRule start;  // into daylight time, at standard local time
    ChangeRule end;    // back, at daylight local time
};

std::optional<Rule> parse(std::string_view s) {
    Rule rule;
    if (!skipName(s)) return std::nullopt;
    // POSIX offsets count hours west of UTC.
    const auto standard = clockTime(s, 24);
    if (!standard || !skipName(s)) return std::nullopt;
    rule.standardOffset = -*standard;
    rule.daylightOffset = rule.standardOffset + 3600;
    if (!s.empty() && s.front() != ',') {
        const auto daylight = clockTime(s, 24);
        if (!daylight) return std::nullopt;
        rule.daylightOffset = -*daylight;
    }
    // Without dates the C library takes them from a file of its own.
    if (s.empty() || s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
    const auto start = changeRule(s);
    if (!start || s.empty() || s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
    const auto end = changeRule(s);
    if (!end || !s.empty()) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

// A change as ICU's yearly rules write one.
struct YearlyRule {
    enum class Kind { weekInMonth, onOrAfter, onOrBefore, date } kind;
    int8_t month = 0;    // 0 to 11
    int8_t day = 0;      // week in month (-1 the last), or day of month
    int8_t weekday = 0;  // 1 (Sunday) to 7
    int32_t millis = 0;  // into the day
};

// A time past midnight or before it moves the change to another day: the
// same weekday rule a few days on, which must stay inside its month.
std::optional<YearlyRule> yearly(const ChangeRule& change) {
    const long shift = change.time >= 0 ? change.time / secondsPerDay
                                        : -((-change.time + secondsPerDay - 1) / secondsPerDay);
    YearlyRule out{};
    out.millis = static_cast<int32_t>((change.time - shift * secondsPerDay) * 1000);
    if (change.form == ChangeRule::Form::weekOfMonth) {
        const int length = commonMonthDays[change.month - 1];
        out.month = static_cast<int8_t>(change.month - 1);
        out.weekday = static_cast<int8_t>(((change.weekday + shift) % 7 + 7) % 7 + 1);
        if (shift == 0) {
            out.kind = YearlyRule::Kind::weekInMonth;
            out.day = static_cast<int8_t>(change.week == 5 ? -1 : change.week);
            return out;
        }
        if (change.week < 5) {
            const long first = 7L * (change.week - 1) + 1 + shift;
            if (first < 1 || first + 6 > length) return std::nullopt;
            out.kind = YearlyRule::Kind::onOrAfter;
            out.day = static_cast<int8_t>(first);
            return out;
        }
        // February's last week moves with the leap day.
        const long last = length + shift;
        if (change.month == 2 || last > length || last - 6 < 1) return std::nullopt;
        out.kind = YearlyRule::Kind::onOrBefore;
        out.day = static_cast<int8_t>(last);
        return out;
    }
    // Day of a common year, 1 to 365.
    long day = change.day + shift + (change.form == ChangeRule::Form::zeroBasedDay ? 1 : 0);
    if (day < 1 || day > 365) return std::nullopt;
    out.kind = YearlyRule::Kind::date;
    for (const int length : commonMonthDays) {
        if (day <= length) break;
        day -= length;
        ++out.month;
    }
    out.day = static_cast<int8_t>(day);
    return out;
}

void apply(icu::SimpleTimeZone& zone, const YearlyRule& rule, bool start, UErrorCode& status) {
    constexpr auto wall = icu::SimpleTimeZone::WALL_TIME;
    switch (rule.kind) {
        case YearlyRule::Kind::weekInMonth:
            if (start)
                zone.setStartRule(rule.month, rule.day, rule.weekday, rule.millis, wall, status);
            else
                zone.setEndRule(rule.month, rule.day, rule.weekday, rule.millis, wall, status);
            return;
        case YearlyRule::Kind::onOrAfter:
        case YearlyRule::Kind::onOrBefore: {
            const bool after = rule.kind == YearlyRule::Kind::onOrAfter;
            if (start)
                zone.setStartRule(rule.month, rule.day, rule.weekday, rule.millis, wall, after,
                                  status);
            else
                zone.setEndRule(rule.month, rule.day, rule.weekday, rule.millis, wall, after,
                                status);
            return;
        }
        case YearlyRule::Kind::date:
            if (start)
                zone.setStartRule(rule.month, rule.day, rule.millis, wall, status);
            else
                zone.setEndRule(rule.month, rule.day, rule.millis, wall, status);
            return;
    }
}

}  // namespace

std::unique_ptr<icu::TimeZone> timeZoneFromRule(std::string_view text) {
    const auto rule = parse(text);
    if (!rule) return nullptr;
    // ICU's daylight time is the later offset: a rule whose "daylight" part
    // is behind its standard one (winter time) is the same zone the other
    // way round, each change still timed in the offset it ends.
    const bool reversed = rule->daylightOffset < rule->standardOffset;
    const long standard = reversed ? rule->daylightOffset : rule->standardOffset;
    const long daylight = reversed ? rule->standardOffset : rule->daylightOffset;
    if (daylight == standard) return nullptr;
    const auto start = yearly(reversed ? rule->end : rule->start);
    const auto end = yearly(reversed ? rule->start : rule->end);
    if (!start || !end) return nullptr;
    auto zone =
        std::make_unique<icu::SimpleTimeZone>(static_cast<int32_t>(standard * 1000),
                                              icu::UnicodeString::fromUTF8(icu::StringPiece(
                                                  text.data(), static_cast<int32_t>(text.size()))));
    UErrorCode status = U_ZERO_ERROR;
    apply(*zone, *start, true, status);
    apply(*zone, *end, false, status);
    zone->setDSTSavings(static_cast<int32_t>((daylight - standard) * 1000), status);
    if (U_FAILURE(status)) return nullptr;
    return zone;
}

std::unique_ptr<icu::TimeZone> makeTimeZone(std::string_view zone) {
    if (auto rule = timeZoneFromRule(zone)) return rule;
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(zone.data(), static_cast<int32_t>(zone.size())))));
}

}  // namespace OrvoUI::Model
