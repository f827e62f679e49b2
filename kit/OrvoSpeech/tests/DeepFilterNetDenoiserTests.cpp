/*
 * Checks the streaming denoiser's own bookkeeping with enhancers whose output is known in advance.
 * Audio at 16 kHz is cut into blocks, each sent to the enhancer at 48 kHz with the context before
 * it and the look-ahead after it, then brought back and joined to its neighbour with a fade. Since
 * the enhancer changes nothing, the output must match the input sample for sample within the
 * resamplers' error. The tests vary piece sizes, stream length and failures, and check that every
 * sample is emitted once.
 */
#include "OrvoSpeech/DeepFilterNetDenoiser.h"

#include "AudioCommon/AudioModelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace OrvoSpeech {
namespace {

// Gives the 48 kHz audio back unchanged, notes each call's length and can
// be told to fail chosen calls.
class IdentityEnhancer final : public AudioCommon::SpeechEnhancementModel {
  public:
    // Window lengths in 48 kHz samples, three times the 16 kHz length. A call that fails throws
    // before it is noted, so only successful calls appear.
    std::vector<std::size_t> lengths;
    // Gets the zero-based number of the call; left empty, no call fails.
    std::function<bool(std::size_t call)> fails;
    std::int64_t inputSampleRate() const override { return 48000; }
    std::vector<float> enhance(std::span<const float> audio, std::int64_t rate) override {
        EXPECT_EQ(rate, 48000);
        // Counted before the failure is decided, so a retry of the same block gets the next number
        // and a predicate such as call == 1 fails only once.
        const std::size_t call = calls_++;
        if (fails && fails(call)) throw std::runtime_error("enhancer failed");
        lengths.push_back(audio.size());
        return {audio.begin(), audio.end()};
    }

  private:
    std::size_t calls_ = 0;
};

std::shared_ptr<IdentityEnhancer> identity() {
    return std::make_shared<IdentityEnhancer>();
}

TEST(DeepFilterNetDenoiser, TakesItsGeometryFromTheSettings) {
    const DeepFilterNetDenoiser standard(identity(), {});
    EXPECT_EQ(standard.block(), 16000);
    EXPECT_EQ(standard.context(), 16000);
    EXPECT_EQ(standard.lookahead(), 1600);
    // Block, context and look-ahead in seconds. 0.01 s would be 160 samples but is raised to 1600,
    // and the negative values become 0.
    const DeepFilterNetDenoiser small(identity(), {0.01, -1.0, -0.5});
    EXPECT_EQ(small.block(), 1600);
    EXPECT_EQ(small.context(), 0);
    EXPECT_EQ(small.lookahead(), 0);
    // Values with no usable sample count are refused in each of the three places. -1e300 is
    // refused too, although a modest negative such as -1.0 is accepted as 0.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e300, -1e300};
    for (double seconds : bad) {
        EXPECT_THROW(DeepFilterNetDenoiser(identity(), {seconds, 1.0, 0.1}),
                     AudioCommon::AudioModelError);
        EXPECT_THROW(DeepFilterNetDenoiser(identity(), {1.0, seconds, 0.1}),
                     AudioCommon::AudioModelError);
        EXPECT_THROW(DeepFilterNetDenoiser(identity(), {1.0, 1.0, seconds}),
                     AudioCommon::AudioModelError);
    }
}

TEST(DeepFilterNetDenoiser, EmitsWholeBlocksOnceTheirLookaheadHasCome) {
    auto enhancer = identity();
    DeepFilterNetDenoiser denoiser(enhancer, {});
    EXPECT_TRUE(denoiser.process({}).empty());
    const std::vector<float> audio(20000, 0.1f);
    // One sample short of a block and its look-ahead, 16000 + 1600 = 17600, so nothing may come
    // out yet.
    EXPECT_TRUE(denoiser.process(std::span(audio).first(17599)).empty());
    EXPECT_EQ(denoiser.process(std::span(audio).subspan(17599)).size(), 16000u);
    // The first block has no context: its window is the block and look-ahead.
    ASSERT_EQ(enhancer->lengths.size(), 1u);
    EXPECT_EQ(enhancer->lengths[0], 3u * 17600);
    // The 4000 samples behind the first block: a flush does not wait for look-ahead and does not
    // pad its output.
    EXPECT_EQ(denoiser.flush().size(), 4000u);
    // The last block: a second of context, the block, no look-ahead left.
    ASSERT_EQ(enhancer->lengths.size(), 2u);
    // 16000 samples of context and the 4000 that were left.
    EXPECT_EQ(enhancer->lengths[1], 3u * 20000);
    EXPECT_TRUE(denoiser.flush().empty());
    EXPECT_EQ(denoiser.emitted(), 20000);
}

// Cuts the stream into random pieces that ignore block edges and follows impulses through it. A
// block joined one sample off would move a peak, and a dropped or doubled one would change the
// length or leave a stray peak.
TEST(DeepFilterNetDenoiser, EveryImpulseComesOutOnceAtItsOwnIndex) {
    std::mt19937 random(3);
    std::vector<float> audio(5 * 16000 + 777, 0.0f);
    std::vector<std::size_t> impulses;
    // Impulses are 700 to 1600 samples apart and at least 300 from both ends, so their 64-sample
    // surroundings do not overlap and the filters have room at the ends.
    for (std::size_t at = 300; at < audio.size() - 300;
         at += 700 + std::uniform_int_distribution<std::size_t>(0, 900)(random)) {
        audio[at] = 1.0f;
        impulses.push_back(at);
    }
    DeepFilterNetDenoiser denoiser(identity(), {});
    std::vector<float> out;
    for (std::size_t at = 0; at < audio.size();) {
        const std::size_t n = std::min<std::size_t>(
            std::uniform_int_distribution<std::size_t>(1, 9000)(random), audio.size() - at);
        const auto ready = denoiser.process(std::span(audio).subspan(at, n));
        out.insert(out.end(), ready.begin(), ready.end());
        at += n;
    }
    const auto rest = denoiser.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    ASSERT_EQ(out.size(), audio.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Around an impulse the resamplers ring, so the strict limit of 0.02 is applied only
        // further than 64 samples away. Adding 64 on the left instead of subtracting it on the
        // right keeps the unsigned index from wrapping.
        const bool near =
            next < impulses.size() && i + 64 >= impulses[next] && i <= impulses[next] + 64;
        if (next < impulses.size() && i == impulses[next]) {
            EXPECT_NEAR(out[i], 1.0f, 0.1f) << i;
        } else if (!near) {
            ASSERT_LT(std::abs(out[i]), 0.02f) << i;
        }
        // Moves on only after the whole surroundings of this impulse have passed; moving at the
        // peak would hold its trailing ripple to the strict limit.
        if (next < impulses.size() && i == impulses[next] + 64) ++next;
    }
}

TEST(DeepFilterNetDenoiser, FadesLaterBlocksOverTheLookahead) {
    // An enhancer that gives its first call's audio back and silence after:
    // the second block starts on the first block's enhanced look-ahead and
    // fades to silence over 1600 samples.
    class FirstOnly final : public AudioCommon::SpeechEnhancementModel {
      public:
        std::int64_t inputSampleRate() const override { return 48000; }
        std::vector<float> enhance(std::span<const float> audio, std::int64_t) override {
            if (calls_++ == 0) return {audio.begin(), audio.end()};
            return std::vector<float>(audio.size(), 0.0f);
        }

      private:
        int calls_ = 0;
    };
    DeepFilterNetDenoiser denoiser(std::make_shared<FirstOnly>(), {});
    const std::vector<float> audio(40000, 0.5f);
    const auto out = denoiser.process(audio);
    // Two blocks: the second needs 32000 + 1600 = 33600 samples, the third would need 49600.
    ASSERT_EQ(out.size(), 32000u);
    // The first block is not faded.
    for (std::size_t i = 100; i < 16000 - 100; ++i) ASSERT_NEAR(out[i], 0.5f, 0.01f) << i;
    for (std::size_t i = 0; i < 1600; ++i) {
        // The new block weighs w * w and the old one the rest, so the two add up to 1. At i = 0
        // the output is still almost 0.5, at i = 800 about 0.25, and at i = 1599 almost 0.
        const double w = std::sin(static_cast<double>(i + 1) * (M_PI / 2) / 1601.0);
        ASSERT_NEAR(out[16000 + i], 0.5 * (1 - w * w), 0.02) << i;
    }
    for (std::size_t i = 17600; i < 32000; ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST(DeepFilterNetDenoiser, KeepsItsBufferBoundedOverALongStream) {
    DeepFilterNetDenoiser denoiser(identity(), {});
    const std::vector<float> second(16000, 0.01f);
    std::size_t most = 0;
    std::size_t total = 0;
    for (int s = 0; s < 600; ++s) {
        total += denoiser.process(second).size();
        most = std::max(most, denoiser.buffered());
    }
    total += denoiser.flush().size();
    EXPECT_EQ(total, 600u * 16000);
    // The sum is 209600 samples, against the 9.6 million pushed in all. It is measured after each
    // push, so it bounds what stays behind between calls.
    EXPECT_LE(most, 160000u + 16000 + 16000 + 1600 + 16000);
}

TEST(DeepFilterNetDenoiser, AFailingBlockLosesAndRepeatsNothing) {
    // Exactly enough for three blocks: the third ends at 48000 and needs 1600 more.
    std::vector<float> audio(3 * 16000 + 1600);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(0.01f * i);

    DeepFilterNetDenoiser reference(identity(), {});
    const auto expected = reference.process(audio);
    ASSERT_EQ(expected.size(), 3u * 16000);

    auto enhancer = identity();
    enhancer->fails = [](std::size_t call) { return call == 1; };
    DeepFilterNetDenoiser denoiser(enhancer, {});
    auto out = denoiser.process(audio);
    // The failure of the second block is not thrown, because the first block's audio would be lost
    // with the exception. It is returned instead, and the failed block waits for the next call.
    EXPECT_EQ(out.size(), 16000u);  // the block before the failing one
    EXPECT_EQ(denoiser.emitted(), 16000);
    // An empty push is enough to retry. Blocks two and three must equal the undisturbed run
    // exactly, so the fade carried over from the first block has to survive the failure.
    const auto retried = denoiser.process({});
    out.insert(out.end(), retried.begin(), retried.end());
    EXPECT_EQ(out, expected);

    // With nothing enhanced before it, the failure is the call's.
    auto failing = identity();
    failing->fails = [](std::size_t call) { return call == 0; };
    DeepFilterNetDenoiser first(failing, {});
    EXPECT_THROW(first.process(audio), std::runtime_error);
    EXPECT_EQ(first.emitted(), 0);
    // The input of the throwing call was kept, so it must not be pushed again.
    EXPECT_EQ(first.process({}), expected);
}

}  // namespace
}  // namespace OrvoSpeech
