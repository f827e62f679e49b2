#include "Text/CountFormat.h"

#include <charconv>
#include <cmath>

namespace platform::text::CountFormat {
namespace {

// printf's "%.1f" (the exact binary value to the nearest tenth, ties to even)
// with a trailing ".0" dropped. `rounded` receives the value the text shows.
// std::to_chars and std::from_chars never read the process locale, which Qt
// sets from the user's: printf would write "1,0" there.
std::string oneDecimal(double value, double* rounded = nullptr) {
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (rounded) std::from_chars(buffer, written.ptr, *rounded);
    std::string text(buffer, written.ptr);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    if (text == "-0") text = "0";
    return text;
}

// The value scaled to `unit` with one decimal, unless that rounds to 1000 or
// more and a larger unit exists.
std::optional<std::string> scaled(double value, double unit, const char* suffix,
                                  bool largerUnitExists) {
    double shown = 0;
    std::string text = oneDecimal(value / unit, &shown);
    if (largerUnitExists && std::fabs(shown) >= 1000) return std::nullopt;
    return text + suffix;
}

}  // namespace

std::string compact(std::int64_t value) {
    if (value >= -999 && value <= 999) return std::to_string(value);
    const double v = static_cast<double>(value);
    if (std::fabs(v) <= 999'999) {
        if (auto k = scaled(v, 1e3, "k", true)) return *k;
    }
    return *scaled(v, 1e6, "M", false);
}

std::string bytes(std::int64_t byteCount) {
    const double n = static_cast<double>(byteCount);
    if (n < 1e6) {
        const double kilobytes = std::round(n / 1e3);  // halves away from zero
        if (kilobytes < 1000) return oneDecimal(kilobytes) + " KB";
    }
    if (n < 1e9) {
        if (auto mb = scaled(n, 1e6, " MB", true)) return *mb;
    }
    return *scaled(n, 1e9, " GB", false);
}

std::optional<std::string> byteProgress(std::optional<std::int64_t> written,
                                        std::optional<std::int64_t> total) {
    if (!written || !total || *total < 1) return std::nullopt;
    return bytes(*written < 0 ? 0 : *written) + " / " + bytes(*total);
}

std::string timeUntil(double at, double now) {
    const double left = std::floor(at - now);
    // Not a number, or the point is now or past.
    if (!(left >= 1)) return "now";
    if (left < 60) return "under 1m";
    // Far beyond any real countdown; capped so the integer maths stays defined.
    const auto s = static_cast<std::int64_t>(std::fmin(left, 1e15));
    if (s < 3600) return std::to_string(s / 60) + "m";
    if (s < 86400) {
        const std::int64_t hours = s / 3600;
        const std::int64_t minutes = (s % 3600) / 60;
        return std::to_string(hours) + "h" + (minutes ? " " + std::to_string(minutes) + "m" : "");
    }
    const std::int64_t days = s / 86400;
    const std::int64_t hours = (s % 86400) / 3600;
    return std::to_string(days) + "d" + (hours ? " " + std::to_string(hours) + "h" : "");
}

}  // namespace platform::text::CountFormat
