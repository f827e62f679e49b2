#pragma once
// A stretch of diarized speech carrying the stable display number of its
// speaker (instead of the diarizer's per-snapshot slot).

#include "OrvoDomain/TimeSpan.h"

#include <cstdint>

namespace OrvoPipeline {

struct MappedSpan {
    OrvoDomain::TimeSpan span;  // pipeline time, seconds
    std::int64_t display = 0;

    friend bool operator==(const MappedSpan&, const MappedSpan&) = default;
};

}  // namespace OrvoPipeline
