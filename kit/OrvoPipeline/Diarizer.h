#pragma once
// A track's speaker diarizer: fed the track's audio block by block, it
// returns its running view; finish() ends the input. Not used after finish().

#include "OrvoDomain/DiarizationSnapshot.h"

#include <span>

namespace OrvoPipeline {

class Diarizer {
  public:
    virtual ~Diarizer() = default;

    virtual OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) = 0;
    virtual OrvoDomain::DiarizationSnapshot finish() = 0;
};

}  // namespace OrvoPipeline
