#pragma once
// A gain stage on a track's audio. Takes the block by value so a stage that
// applies no gain can hand the same buffer back without copying.

#include "OrvoPipeline/InputGainSummary.h"

#include <vector>

namespace OrvoPipeline {

class LevelStage {
  public:
    virtual ~LevelStage() = default;

    // Always returns exactly as many samples as it was given. Cannot fail.
    virtual std::vector<float> process(std::vector<float> samples) = 0;
    // The gain applied so far; read once at the end of the track.
    virtual InputGainSummary levelReport() const = 0;
};

}  // namespace OrvoPipeline
