#pragma once
// Where the voice activity detector heard speech on one track, so that the
// speaker tracker can skip audio without speech and diarized spans can be cut
// down to speech.

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoPipeline/VADEvent.h"

#include <optional>
#include <vector>

namespace OrvoPipeline {

struct SpeechRegions {
    // Finished regions in the order the detector ended them (time order).
    std::vector<OrvoDomain::TimeSpan> closed;
    // Start of the region still in progress.
    std::optional<double> openSince;

    // A start while a region is open keeps the earlier start.
    void observe(const std::vector<VADEvent>& events);

    // Whether a...b touches speech widened by `pad` on both sides (edges
    // inclusive).
    bool overlaps(double a, double b, double pad) const;
    bool contains(double t, double pad) const { return overlaps(t, t, pad); }

    // The parts of `spans` (in time order) inside speech widened by `pad`;
    // pieces of one slot that meet are joined.
    std::vector<OrvoDomain::DiarizedSpan> clip(const std::vector<OrvoDomain::DiarizedSpan>& spans,
                                               double pad) const;

    // Seconds of the closed regions; the open one is not counted.
    double totalSeconds() const;

    friend bool operator==(const SpeechRegions&, const SpeechRegions&) = default;
};

}  // namespace OrvoPipeline
