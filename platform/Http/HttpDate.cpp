/*
 * Turns the time text of HTTP headers into plain numbers, independent of process locale and time
 * zone. A Retry-After value is trimmed and tried as a number of seconds first; text that does not
 * read as one goes to the date parser, whose result is measured against the caller's clock. The
 * date parser checks the fixed layout before it reads fields by position, so that order must stay.
 */
#include "Http/HttpDate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ctime>

namespace platform::http {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Reads exactly count decimal digits, refusing signs and spaces. It does no bounds check, so at +
// count must not pass the end of text.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<double> parseHTTPDate(std::string_view text) {
    static constexpr std::array<std::string_view, 7> days{"Mon", "Tue", "Wed", "Thu",
                                                          "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> months{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text[25] != ' ' ||
        (text.substr(26) != "GMT" && text.substr(26) != "UTC"))
        return std::nullopt;
    bool knownDay = false;
    // The weekday must be a known name but is not compared with the date.
    for (const auto day : days) knownDay = knownDay || text.substr(0, 3) == day;
    int month = -1;
    for (std::size_t i = 0; i < months.size(); ++i)
        if (text.substr(8, 3) == months[i]) month = static_cast<int>(i);
    const auto day = digitsAt(text, 5, 2);
    const auto year = digitsAt(text, 12, 4);
    const auto hour = digitsAt(text, 17, 2);
    const auto minute = digitsAt(text, 20, 2);
    const auto second = digitsAt(text, 23, 2);
    if (!knownDay || month < 0 || !day || !year || !hour || !minute || !second || *day < 1 ||
        *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    // timegm reads the fields as UTC and normalises them in place, which the check below relies
    // on: 30 Feb 2023 becomes 2 Mar, so tm_mday is 2 and not 30.
    const std::time_t seconds = ::timegm(&fields);
    // 31 Nov rolls over into December: not a date.
    if (fields.tm_mday != *day) return std::nullopt;
    return static_cast<double>(seconds);
}

std::optional<double> retryAfterSeconds(const Headers& headers, double wallNow) {
    const auto value = headers.value("Retry-After");
    if (!value) return std::nullopt;
    const std::string_view text = trimmed(*value);
    if (text.empty()) return std::nullopt;
    // from_chars reads the same under every process locale; only a finite
    // count counts, so "inf" cannot make a caller wait for ever.
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // A number must fill the whole text: "120" gives 120 and "-5" ends here with none, while "120
    // s" goes on to the date parser and fails there.
    if (error == std::errc() && end == text.data() + text.size())
        return std::isfinite(seconds) && seconds >= 0 ? std::optional(seconds) : std::nullopt;
    const auto date = parseHTTPDate(text);
    if (!date) return std::nullopt;
    return *date > wallNow ? *date - wallNow : 0.0;
}

}  // namespace platform::http
