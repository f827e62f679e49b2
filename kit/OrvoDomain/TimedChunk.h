#pragma once
// One block of one track's audio as a source delivers it (mono 16 kHz).

#include "OrvoDomain/Track.h"

#include <vector>

namespace OrvoDomain {

struct TimedChunk {
    Track track = Track::me;
    std::vector<float> samples;
    double startTime = 0;  // seconds, time of the first sample
};

}  // namespace OrvoDomain
