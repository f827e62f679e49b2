#pragma once
// The Ambrel echo canceller as the pipeline's echo stage: blocks of any size
// are buffered into the canceller's 256-sample frames, and its one frame of
// delay is taken out, so output sample k is the cleaned input sample k. The
// microphone track of one run.

#include "OrvoPipeline/EchoCanceller.h"
#include "OrvoPipeline/LatencyCompensator.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace SpeechEnhancement {
class AmbrelEchoCanceller;
}

namespace OrvoSpeech {

// What the adapter needs of a frame canceller: 256 samples of each signal
// in, the cleaned microphone of the frame before out.
class EchoFrameCanceller {
  public:
    virtual ~EchoFrameCanceller() = default;
    virtual std::vector<float> processFrame(std::span<const float> microphone,
                                            std::span<const float> reference) = 0;
    virtual void reset() = 0;
    virtual std::int32_t currentDelaySamples() const = 0;
    virtual float delayConfidence() const = 0;
};

// The speech package's canceller behind the interface.
std::shared_ptr<EchoFrameCanceller> makeEchoFrameCanceller(
    std::shared_ptr<SpeechEnhancement::AmbrelEchoCanceller> canceller);

class AmbrelEchoCancellerAdapter final : public OrvoPipeline::EchoCanceller {
  public:
    static constexpr std::size_t frameSize = 256;

    // Resets the canceller.
    explicit AmbrelEchoCancellerAdapter(std::shared_ptr<EchoFrameCanceller> canceller);

    // A reference of another length than the microphone is cut or padded
    // with zeros. A frame the canceller fails on stays buffered and is tried
    // again by the next call; frames cleaned before it in the failing call
    // come out with the next call's output.
    std::vector<float> process(std::span<const float> microphone,
                               std::span<const float> reference) override;
    // The rest: process plus flush return as many samples as went in.
    std::vector<float> flush() override;

    // (samples, confidence) of the canceller's delay estimate.
    std::pair<std::int32_t, float> delayEstimate() const;

  private:
    void runFrames();
    std::vector<float> emitHeld();

    std::shared_ptr<EchoFrameCanceller> canceller_;
    std::vector<float> mic_;
    std::vector<float> reference_;
    std::vector<float> held_;  // cleaned, not yet emitted
    OrvoPipeline::LatencyCompensator compensator_{static_cast<std::int64_t>(frameSize)};
};

}  // namespace OrvoSpeech
