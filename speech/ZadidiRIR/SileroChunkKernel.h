#pragma once
// The Silero network's weights laid out for scoring one chunk at a time in
// plain loops with preallocated buffers: libtorch's per-operation cost is
// many times the arithmetic of a 32 ms chunk. The network's forward stays the
// reference; both are compared with an independent loop in the tests.

#include "ZadidiRIR/PanelProduct.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ZadidiRIR {

class SileroVADNetwork;

class SileroChunkKernel {
  public:
    static constexpr int inputSamples = 576;  // 64 context + 512 chunk
    static constexpr int stateSize = 128;

    explicit SileroChunkKernel(const SileroVADNetwork& network);

    // The speech probability of 576 samples. h and c (128 each) carry the
    // recurrent state; with hasState false the step starts afresh, and
    // afterwards the state is set.
    float score(std::span<const float> input, std::vector<float>& h, std::vector<float>& c,
                bool& hasState);

    // Bytes of the prepared weights.
    std::int64_t bytes() const;

  private:
    struct Conv {
        PanelWeights product;
        int inputChannels = 0, kernel = 0, stride = 1, padding = 0;
        int outputFrames(int inputFrames) const {
            return (inputFrames + 2 * padding - kernel) / stride + 1;
        }
    };

    Conv stft_;
    Conv encoder_[4];
    // [x | h] -> the four gates; a first step without a state runs from a
    // zero h and c, which gives the same numbers as leaving them out.
    PanelWeights lstm_;
    std::vector<float> decoderWeight_;
    float decoderBias_ = 0;

    // Channels-last stages, each with a zero frame before and after so the
    // padded convolutions read every tap without bounds checks.
    std::vector<float> padded_, spectrum_, magnitude_, stage_[4], lstmInput_, gates_;
    int frames_[5] = {};
};

}  // namespace ZadidiRIR
