#pragma once
// A voiced stretch of one track, cut for transcription.

#include "OrvoDomain/SplitReason.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/Track.h"

#include <vector>

namespace OrvoDomain {

struct AudioSegment {
    Track track = Track::me;
    TimeSpan span;
    std::vector<float> samples;  // 16 kHz mono, may reach beyond span by padding
    SplitReason splitReason = SplitReason::vad;
};

}  // namespace OrvoDomain
