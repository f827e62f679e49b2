#pragma once
// Speech start/end detection over a track's audio; events come in time order.

#include "OrvoPipeline/VADEvent.h"

#include <span>
#include <vector>

namespace OrvoPipeline {

class VoiceActivityDetector {
  public:
    virtual ~VoiceActivityDetector() = default;

    // The events these samples completed, possibly none. Cannot fail.
    virtual std::vector<VADEvent> process(std::span<const float> samples) = 0;
    // Events still pending at the end of the track; called once.
    virtual std::vector<VADEvent> flush() = 0;
};

}  // namespace OrvoPipeline
