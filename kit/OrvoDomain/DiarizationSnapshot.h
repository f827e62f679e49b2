#pragma once
// A diarizer's output: speaker stretches and its running view of the track.

#include "OrvoDomain/TimeSpan.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace OrvoDomain {

struct DiarizedSpan {
    TimeSpan span;
    // The diarizer's own slot, or, for the unified engine's track diarizers,
    // the speaker's number in the speaker registry.
    std::int64_t slot = 0;

    friend bool operator==(const DiarizedSpan&, const DiarizedSpan&) = default;
};

// Keys "span" (a nested time span) then "slot".
void to_json(nlohmann::json& j, const DiarizedSpan& span);
void to_json(nlohmann::ordered_json& j, const DiarizedSpan& span);
void from_json(const nlohmann::json& j, DiarizedSpan& span);
void from_json(const nlohmann::ordered_json& j, DiarizedSpan& span);

struct DiarizationSnapshot {
    std::vector<DiarizedSpan> spans;
    std::int64_t numSpeakers = 0;
    // Spans up to this time are final; later ones may still change.
    double confirmedUntil = 0;

    static const DiarizationSnapshot& empty() {
        static const DiarizationSnapshot value{};
        return value;
    }

    friend bool operator==(const DiarizationSnapshot&, const DiarizationSnapshot&) = default;
};

}  // namespace OrvoDomain
