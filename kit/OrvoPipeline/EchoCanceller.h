#pragma once
// Removes the call audio's echo from the microphone, with the system audio at
// the same sample indices as reference.

#include <span>
#include <vector>

namespace OrvoPipeline {

class EchoCanceller {
  public:
    virtual ~EchoCanceller() = default;

    // `microphone` and `reference` have equal length and are aligned sample
    // by sample. May return fewer samples than given (held back for later).
    virtual std::vector<float> process(std::span<const float> microphone,
                                       std::span<const float> reference) = 0;
    // Every sample still held back.
    virtual std::vector<float> flush() = 0;
};

}  // namespace OrvoPipeline
