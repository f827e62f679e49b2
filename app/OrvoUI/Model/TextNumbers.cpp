/*
 * Parses strictly and reports failure as an empty optional, never as a clipped value. parseInteger
 * does the reading; the other two functions cut a text into parts and pass those to it.
 */
#include "OrvoUI/Model/TextNumbers.h"

#include <charconv>

namespace OrvoUI::Model {

std::optional<std::int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Only one sign was removed, so "--5" fails here.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Read the magnitude as unsigned so that the most negative value fits.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > kMax + 1) return std::nullopt;
        // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be cast and then
        // negated like the others.
        return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::int64_t> foldBase60(std::string_view text) {
    std::int64_t total = 0;
    std::size_t begin = 0;
    // Going on at begin == size lets an empty text or a trailing ":" end as one last empty piece.
    // "1:02:03" runs 1, 62, 3723; a skipped piece does not multiply, so "1::30" gives 90.
    while (begin <= text.size()) {
        std::size_t end = text.find(':', begin);
        if (end == std::string_view::npos) end = text.size();
        if (const auto piece = parseInteger(text.substr(begin, end - begin))) {
            if (__builtin_mul_overflow(total, std::int64_t{60}, &total) ||
                __builtin_add_overflow(total, *piece, &total)) {
                return std::nullopt;
            }
        }
        begin = end + 1;
    }
    return total;
}

std::optional<std::int64_t> positiveNumberAfter(std::string_view key, std::string_view prefix) {
    if (!key.starts_with(prefix)) return std::nullopt;
    // Signs and leading zeros pass, so "s+7" and "s007" also give 7 with prefix "s".
    const auto number = parseInteger(key.substr(prefix.size()));
    if (!number || *number <= 0) return std::nullopt;
    return number;
}

}  // namespace OrvoUI::Model
