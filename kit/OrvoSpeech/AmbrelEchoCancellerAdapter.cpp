/*
 * Feeds microphone and reference blocks of any size through a canceller that works on fixed
 * frames. process() appends both signals to mic_ and reference_, runFrames() moves each whole
 * frame through the canceller into held_, and emitHeld() passes that through the compensator,
 * which takes out the delay. flush() drives the same path with zeros until no output is owed. The
 * two input buffers must stay equally long, since frames are cut from both at the same offset.
 */
#include "OrvoSpeech/AmbrelEchoCancellerAdapter.h"

#include "SpeechEnhancement/AmbrelEchoCanceller.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace OrvoSpeech {

namespace {

class SpeechPackageCanceller final : public EchoFrameCanceller {
  public:
    // The canceller must not be null, as the methods below use it without a check.
    explicit SpeechPackageCanceller(std::shared_ptr<SpeechEnhancement::AmbrelEchoCanceller> c)
        : canceller_(std::move(c)) {
        assert(canceller_ && "a loaded echo canceller");
    }
    std::vector<float> processFrame(std::span<const float> microphone,
                                    std::span<const float> reference) override {
        return canceller_->processFrame(microphone, reference);
    }
    void reset() override { canceller_->reset(); }
    std::int32_t currentDelaySamples() const override { return canceller_->currentDelaySamples(); }
    float delayConfidence() const override { return canceller_->delayConfidence(); }

  private:
    std::shared_ptr<SpeechEnhancement::AmbrelEchoCanceller> canceller_;
};

}  // namespace

std::shared_ptr<EchoFrameCanceller> makeEchoFrameCanceller(
    std::shared_ptr<SpeechEnhancement::AmbrelEchoCanceller> canceller) {
    return std::make_shared<SpeechPackageCanceller>(std::move(canceller));
}

AmbrelEchoCancellerAdapter::AmbrelEchoCancellerAdapter(
    std::shared_ptr<EchoFrameCanceller> canceller)
    : canceller_(std::move(canceller)) {
    assert(canceller_ && "an echo canceller");
    // The canceller is shared and may carry state from earlier use. The call goes through the
    // member because the parameter has been moved from.
    canceller_->reset();
}

void AmbrelEchoCancellerAdapter::runFrames() {
    // Each frame leaves the buffers as soon as it is cleaned, so a failure
    // later in the call neither loses nor repeats it.
    std::size_t done = 0;
    // The destructor trims on a normal return and on an exception alike. It holds `done` by
    // reference and so sees the final count: with 700 samples buffered, two frames are cleaned,
    // 512 samples go and 188 stay.
    struct Trim {
        AmbrelEchoCancellerAdapter& self;
        std::size_t& done;
        ~Trim() {
            self.mic_.erase(self.mic_.begin(),
                            self.mic_.begin() + static_cast<std::ptrdiff_t>(done));
            self.reference_.erase(self.reference_.begin(),
                                  self.reference_.begin() + static_cast<std::ptrdiff_t>(done));
        }
    } trim{*this, done};
    while (mic_.size() - done >= frameSize) {
        const std::vector<float> out =
            canceller_->processFrame(std::span<const float>(mic_).subspan(done, frameSize),
                                     std::span<const float>(reference_).subspan(done, frameSize));
        held_.insert(held_.end(), out.begin(), out.end());
        // Counted only after the output is stored, so a frame that throws stays at the front of
        // the buffers.
        done += frameSize;
    }
}

std::vector<float> AmbrelEchoCancellerAdapter::emitHeld() {
    std::vector<float> out = compensator_.emit(held_);
    held_.clear();
    return out;
}

std::vector<float> AmbrelEchoCancellerAdapter::process(std::span<const float> microphone,
                                                       std::span<const float> reference) {
    mic_.insert(mic_.end(), microphone.begin(), microphone.end());
    // With 300 microphone and 200 reference samples, 100 zeros are added. With 400 reference
    // samples the last 100 are dropped, not kept for the next call.
    const std::size_t shared = std::min(microphone.size(), reference.size());
    reference_.insert(reference_.end(), reference.begin(),
                      reference.begin() + static_cast<std::ptrdiff_t>(shared));
    reference_.resize(mic_.size(), 0.0f);
    // Announced before runFrames(), so samples buffered by a call that then throws are still
    // counted, and counted once.
    compensator_.willConsume(static_cast<std::int64_t>(microphone.size()));
    runFrames();
    return emitHeld();
}

std::vector<float> AmbrelEchoCancellerAdapter::flush() {
    // Frames cleaned in a process() call that threw are still in held_ and must come out first.
    std::vector<float> result = emitHeld();
    while (compensator_.owed() > 0) {
        // A whole frame of zeros completes at least one frame whatever remainder is buffered, so
        // each turn yields output.
        mic_.resize(mic_.size() + frameSize, 0.0f);
        reference_.resize(reference_.size() + frameSize, 0.0f);
        runFrames();
        const std::vector<float> out = emitHeld();
        result.insert(result.end(), out.begin(), out.end());
    }
    return result;
}

std::pair<std::int32_t, float> AmbrelEchoCancellerAdapter::delayEstimate() const {
    return {canceller_->currentDelaySamples(), canceller_->delayConfidence()};
}

}  // namespace OrvoSpeech
