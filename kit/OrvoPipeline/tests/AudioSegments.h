#pragma once
// Audio segments as the voice activity detector closes them, with no samples:
// for tests that only route, key or order segments.

#include "OrvoDomain/AudioSegment.h"

namespace orvo_test {

inline OrvoDomain::AudioSegment segment(OrvoDomain::Track track, double start, double end) {
    return OrvoDomain::AudioSegment{
        track, OrvoDomain::TimeSpan{start, end}, {}, OrvoDomain::SplitReason::vad};
}

}  // namespace orvo_test
