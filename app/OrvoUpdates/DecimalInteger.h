#pragma once
// Numbers as the update service and the build's facts write them: an
// optional sign and decimal digits, nothing else, within 64 signed bits.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace OrvoUpdates {

inline std::optional<std::int64_t> decimalInteger(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace OrvoUpdates
