#pragma once
// What a block diarizer found in one block of a track: speech spans timed in
// seconds from the block's first sample, with block-local speaker slots, and
// one voice embedding per local slot.

#include "OrvoDomain/DiarizationSnapshot.h"

#include <cstdint>
#include <map>
#include <vector>

namespace OrvoPipeline {

struct BlockDiarization {
    std::vector<OrvoDomain::DiarizedSpan> spans;
    // Keyed by block-local slot; every speaker of one model has one length.
    std::map<std::int64_t, std::vector<float>> embeddings;
};

}  // namespace OrvoPipeline
