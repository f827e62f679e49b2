/*
 * Pairs each split reason with a fixed string in both directions, and declares JSON conversions
 * for both nlohmann value types.
 */
#pragma once
// Why the segmenter closed a segment.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace OrvoDomain {

enum class SplitReason { vad, maxLength, flush };

constexpr std::string_view rawValue(SplitReason reason) {
    switch (reason) {
        case SplitReason::vad:
            return "vad";
        case SplitReason::maxLength:
            return "max_length";
        case SplitReason::flush:
            return "flush";
    }
    // Reached only by a value that is none of the three enumerators, such as one cast from an
    // integer.
    return "";
}

// Matching is exact, so "maxLength" gives nullopt. A new reason needs a line here too.
constexpr std::optional<SplitReason> splitReasonFromRawValue(std::string_view raw) {
    if (raw == "vad") return SplitReason::vad;
    if (raw == "max_length") return SplitReason::maxLength;
    if (raw == "flush") return SplitReason::flush;
    return std::nullopt;
}

void to_json(nlohmann::json& j, SplitReason reason);
void to_json(nlohmann::ordered_json& j, SplitReason reason);
void from_json(const nlohmann::json& j, SplitReason& reason);
void from_json(const nlohmann::ordered_json& j, SplitReason& reason);

}  // namespace OrvoDomain
