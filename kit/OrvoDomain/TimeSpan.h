#pragma once
// A time range in seconds from the start of the recording. Stored as given:
// a span whose end lies before its start is kept, it just has no duration.

#include <cstddef>
#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace OrvoDomain {

struct TimeSpan {
    double start = 0;
    double end = 0;

    // end - start, floored at 0 (also 0 when the difference is not a number).
    double duration() const {
        const double d = end - start;
        return d >= 0 ? d : 0;
    }

    // Length of the intersection, floored at 0 like duration().
    double overlap(const TimeSpan& other) const {
        const double hi = end < other.end ? end : other.end;
        const double lo = start > other.start ? start : other.start;
        const double d = hi - lo;
        return d >= 0 ? d : 0;
    }

    friend bool operator==(const TimeSpan& a, const TimeSpan& b) {
        return a.start == b.start && a.end == b.end;
    }
};

// Keys "start" then "end"; decoding needs both.
void to_json(nlohmann::json& j, const TimeSpan& span);
void to_json(nlohmann::ordered_json& j, const TimeSpan& span);
void from_json(const nlohmann::json& j, TimeSpan& span);
void from_json(const nlohmann::ordered_json& j, TimeSpan& span);

}  // namespace OrvoDomain

template <>
struct std::hash<OrvoDomain::TimeSpan> {
    std::size_t operator()(const OrvoDomain::TimeSpan& s) const noexcept {
        // + 0.0 turns -0.0 into 0.0, so equal spans hash alike.
        const std::size_t a = std::hash<double>()(s.start + 0.0);
        const std::size_t b = std::hash<double>()(s.end + 0.0);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
