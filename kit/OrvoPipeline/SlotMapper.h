#pragma once
// Turns each new diarization snapshot of one track into spans with display
// numbers that stay stable across snapshots: every slot takes the display
// number it overlaps most in the previous mapping, new voices get new numbers.

#include "OrvoPipeline/MappedSpan.h"

#include "OrvoDomain/DiarizationSnapshot.h"

#include <cstdint>
#include <vector>

namespace OrvoPipeline {

struct SlotMapper {
    // The output of the last map() call.
    std::vector<MappedSpan> previous;
    // Display numbers only grow and are never handed out twice.
    std::int64_t nextDisplay = 1;

    // One mapped span per snapshot span, in the snapshot's order. Only the
    // spans are read, not the speaker count or the confirmed time.
    std::vector<MappedSpan> map(const OrvoDomain::DiarizationSnapshot& snapshot);
};

}  // namespace OrvoPipeline
