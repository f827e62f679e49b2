#pragma once
// Denoises one track's 16 kHz audio with the recurrent noise suppressor,
// which runs at 48 kHz between two three-times resamplers. The output lines
// up sample for sample with the input; what the chain's delay holds back
// comes out of flush().

#include "OrvoPipeline/Denoiser.h"
#include "OrvoPipeline/LatencyCompensator.h"
#include "OrvoPipeline/RNNoiseModel.h"
#include "OrvoPipeline/RNNoiseState.h"
#include "OrvoPipeline/Resampler3x.h"

#include <memory>
#include <vector>

namespace OrvoPipeline {

class RNNoiseDenoiser final : public Denoiser {
  public:
    // The chain's delay in 16 kHz samples (22.625 ms): 21 for each resampler
    // and 320 for the suppressor.
    static constexpr int latency = 362;
    static constexpr int suppressorDelay48k = 3 * latency - 2 * Resampler3x::delay48k;

    // Throws RNNoiseModel::LoadError (invalid) when no suppressor can be made
    // from the model.
    explicit RNNoiseDenoiser(std::shared_ptr<const RNNoiseModel> model);

    // Throws RNNoiseState::Error only when FFmpeg itself fails.
    std::vector<float> process(std::span<const float> samples) override;
    std::vector<float> flush() override;

  private:
    // 48 kHz silence put ahead of the suppressor's output so that its delay
    // is the one the latency above accounts for.
    static constexpr int padding48k = suppressorDelay48k - RNNoiseState::delay;
    static_assert(padding48k >= 0);

    std::vector<float> runChain(std::span<const float> samples);

    std::shared_ptr<const RNNoiseModel> model_;  // outlives the state made from it
    std::unique_ptr<RNNoiseState> state_;
    Resampler3x up_{Resampler3x::Direction::up};
    Resampler3x down_{Resampler3x::Direction::down};
    std::vector<float> pending48k_;
    LatencyCompensator compensator_{latency};
    bool padded_ = false;
};

}  // namespace OrvoPipeline
