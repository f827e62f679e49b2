#pragma once
// Noise suppression on one track's 16 kHz audio.

#include <span>
#include <vector>

namespace OrvoPipeline {

class Denoiser {
  public:
    virtual ~Denoiser() = default;

    // May return fewer samples than given (held back), never samples it has
    // not been given; an empty result is valid.
    virtual std::vector<float> process(std::span<const float> samples) = 0;
    // Every sample still held back.
    virtual std::vector<float> flush() = 0;
};

}  // namespace OrvoPipeline
