/*
 * Drives the echo canceller adapter with a canceller that delays by one frame and subtracts the
 * reference. The adapter gathers microphone and reference samples into frames of 256, passes them
 * on in pairs, and hides the delay, so that callers get each microphone sample back once at its
 * own index. The tests cover odd lengths, a frame that fails midway, and references longer or
 * shorter than the microphone audio.
 */
#include "OrvoSpeech/AmbrelEchoCancellerAdapter.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace OrvoSpeech {
namespace {

// Returns the microphone frame before (silence first), like the real
// canceller's one frame of delay, minus nothing; can fail chosen frames.
class DelayedIdentity final : public EchoFrameCanceller {
  public:
    // The call number advances only while a predicate is set, and also on a failed call, so the
    // retried frame has a new number.
    std::function<bool(std::size_t call)> fails;
    int resets = 0;
    // Frames that succeeded; a failed one is not counted.
    std::size_t frames = 0;
    std::vector<float> processFrame(std::span<const float> microphone,
                                    std::span<const float> reference) override {
        EXPECT_EQ(microphone.size(), 256u);
        EXPECT_EQ(reference.size(), 256u);
        if (fails && fails(calls_++)) throw std::runtime_error("frame failed");
        ++frames;
        // The throw above comes before any state changes, so the same frame can be given again
        // after a failure. On success the frame returned is the previous microphone frame less its
        // own previous reference.
        std::vector<float> out = previous_;
        previous_.assign(microphone.begin(), microphone.end());
        // The reference is subtracted, so tests see it is aligned.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] -= previousReference_[i];
        previousReference_.assign(reference.begin(), reference.end());
        return out;
    }
    void reset() override { ++resets; }
    std::int32_t currentDelaySamples() const override { return 48; }
    float delayConfidence() const override { return 0.75f; }

  private:
    std::size_t calls_ = 0;
    std::vector<float> previous_ = std::vector<float>(256, 0.0f);
    std::vector<float> previousReference_ = std::vector<float>(256, 0.0f);
};

// Starts at one step above zero and keeps rising, so a lost, repeated or shifted sample differs
// from its neighbours and from padded silence.
std::vector<float> ramp(std::size_t n, float scale = 1e-4f) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = scale * static_cast<float>(i + 1);
    return x;
}

TEST(AmbrelEchoCancellerAdapter, ReturnsEverySampleOnceInStep) {
    // The lengths sit around the frame size of 256: nothing at all, less than a frame, exactly
    // one, one sample more, and longer streams that mostly end in a partial frame. The flush has
    // to cut its padding so that the total still matches.
    for (std::size_t total : {0u, 1u, 255u, 256u, 257u, 1000u, 4096u, 10007u}) {
        SCOPED_TRACE(total);
        auto canceller = std::make_shared<DelayedIdentity>();
        AmbrelEchoCancellerAdapter adapter(canceller);
        // The constructor resets the canceller once, so a shared one does not start in a used
        // state.
        EXPECT_EQ(canceller->resets, 1);
        const std::vector<float> mic = ramp(total);
        const std::vector<float> reference = ramp(total, 1e-5f);
        std::mt19937 random(static_cast<unsigned>(total));
        std::vector<float> out;
        for (std::size_t at = 0; at < total;) {
            const std::size_t n = std::min<std::size_t>(
                std::uniform_int_distribution<std::size_t>(1, 700)(random), total - at);
            const auto ready =
                adapter.process(std::span(mic).subspan(at, n), std::span(reference).subspan(at, n));
            out.insert(out.end(), ready.begin(), ready.end());
            at += n;
        }
        const auto rest = adapter.flush();
        out.insert(out.end(), rest.begin(), rest.end());
        ASSERT_EQ(out.size(), total);
        // The reference is a tenth of the microphone ramp, so the first sample gives 1e-4 - 1e-5 =
        // 9e-5. A reference shifted against the microphone would give other values.
        for (std::size_t i = 0; i < total; ++i) ASSERT_FLOAT_EQ(out[i], mic[i] - reference[i]) << i;
    }
}

TEST(AmbrelEchoCancellerAdapter, HoldsTheFirstFrameForOneCall) {
    AmbrelEchoCancellerAdapter adapter(std::make_shared<DelayedIdentity>());
    const std::vector<float> frame(256, 0.5f);
    const std::vector<float> silence(256, 0.0f);
    // The canceller has run once, but what it returned is only its initial silence, which the
    // adapter drops.
    EXPECT_TRUE(adapter.process(frame, silence).empty());
    EXPECT_TRUE(
        adapter.process(std::span(frame).first(100), std::span(silence).first(100)).empty());
    // 100 + 156 fills the second frame, and running it brings out the first.
    EXPECT_EQ(adapter.process(std::span(frame).first(156), std::span(silence).first(156)),
              std::vector<float>(256, 0.5f));
    EXPECT_EQ(adapter.delayEstimate(), (std::pair<std::int32_t, float>{48, 0.75f}));
}

TEST(AmbrelEchoCancellerAdapter, AFailedFrameLosesAndRepeatsNothing) {
    auto canceller = std::make_shared<DelayedIdentity>();
    canceller->fails = [](std::size_t call) { return call == 2; };
    AmbrelEchoCancellerAdapter adapter(canceller);
    const std::vector<float> mic = ramp(2048);
    const std::vector<float> zeros(2048, 0.0f);
    std::vector<float> out;
    // The third frame fails after the second has already brought out 256 samples. Here the call
    // throws all the same, so the adapter has to hold those samples for the next call.
    EXPECT_THROW(adapter.process(mic, zeros), std::runtime_error);
    EXPECT_EQ(canceller->frames, 2u);
    // No new audio: this hands over the held samples and runs the remaining six of the eight
    // frames.
    const auto again = adapter.process({}, {});
    out.insert(out.end(), again.begin(), again.end());
    const auto rest = adapter.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(canceller->frames, 9u);  // 8 frames and one of flushed zeros
    EXPECT_EQ(out, mic);
}

TEST(AmbrelEchoCancellerAdapter, PadsOrCutsAReferenceOfAnotherLength) {
    AmbrelEchoCancellerAdapter adapter(std::make_shared<DelayedIdentity>());
    const std::vector<float> mic(512, 1.0f);
    const std::vector<float> shortReference(300, 0.25f);
    // Without the padding, the next call's reference would slide forward by 212 samples and
    // out[300] would be 0.5 instead of 1.
    auto out = adapter.process(mic, shortReference);
    const std::vector<float> longReference(1000, 0.5f);
    // Only 512 of the 1000 reference samples are used; the other 488 are dropped and not saved for
    // later audio.
    const auto more = adapter.process(mic, longReference);
    out.insert(out.end(), more.begin(), more.end());
    const auto rest = adapter.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    ASSERT_EQ(out.size(), 1024u);
    EXPECT_FLOAT_EQ(out[299], 0.75f);
    EXPECT_FLOAT_EQ(out[300], 1.0f);  // padded with zeros
    EXPECT_FLOAT_EQ(out[511], 1.0f);
    EXPECT_FLOAT_EQ(out[512], 0.5f);  // the first 512 of the longer one
    EXPECT_FLOAT_EQ(out[1023], 0.5f);
}

}  // namespace
}  // namespace OrvoSpeech
