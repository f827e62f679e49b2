/*
 * Checks the streaming noise suppressor for timing, sample count, alignment, suppression and use
 * from two threads. Models are built from synthetic weights whose bias sets the gain, so a test
 * can let sound through or mute it without a trained network. Audio goes in as chunks of any size,
 * comes out late by a fixed delay, and flush hands over the remainder, so the total output is as
 * long as the input. The delay arithmetic is tested first, and the later tests build on it by
 * comparing output and input at the same index.
 */
#include "OrvoPipeline/RNNoiseDenoiser.h"
#include "RNNoiseTestFiles.h"
#include "SyntheticRNNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <numbers>
#include <random>
#include <vector>

namespace OrvoPipeline {
namespace {

std::vector<float> toneSampledAt16k(std::size_t count, double hertz, double amplitude) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hertz * i / 16000.0));
    }
    return samples;
}

// GoogleTest builds a new fixture for each test, so each has its own temporary folder for the
// weights file.
class RNNoiseDenoiserTest : public ::testing::Test {
  protected:
    // The file name is fixed, so a second call within one test would write over the first file.
    // Each test here calls this once and shares the pointer where it needs several denoisers.
    std::shared_ptr<const RNNoiseModel> model(int gainBias) {
        return std::make_shared<RNNoiseModel>(
            folder_.write("weights_blob.bin", synthetic::constantGainWeights(gainBias)));
    }

    // Everything the denoiser hands back for the chunks, flush included.
    static std::vector<float> denoise(RNNoiseDenoiser& denoiser, const std::vector<float>& input,
                                      const std::vector<std::size_t>& chunkSizes) {
        std::vector<float> output;
        std::size_t at = 0;
        // Chunk sizes are reused in turn until the input is used up, so the list must not be empty
        // and needs at least one size above zero, or the loop would not end.
        for (std::size_t i = 0; at < input.size(); ++i) {
            // The last chunk is cut to what is left: 8000 samples in chunks of 512 make 15 full
            // ones and one of 320.
            const std::size_t take = std::min(chunkSizes[i % chunkSizes.size()], input.size() - at);
            const std::vector<float> out = denoiser.process(std::span(input).subspan(at, take));
            output.insert(output.end(), out.begin(), out.end());
            at += take;
        }
        // Without the flush the output would be short by what the delay still holds, 202 samples
        // when the input ends on a full frame.
        const std::vector<float> rest = denoiser.flush();
        output.insert(output.end(), rest.begin(), rest.end());
        return output;
    }

  private:
    synthetic::TemporaryFolder folder_;
};

// The suppressor's 960 samples at 48 kHz are 320 at 16 kHz, which leaves 42 of the 362 for the
// rest of the chain.
TEST_F(RNNoiseDenoiserTest, LatencyAddsUpFromItsParts) {
    EXPECT_EQ(RNNoiseDenoiser::latency, 362);
    EXPECT_EQ(RNNoiseDenoiser::suppressorDelay48k, 960);
}

TEST_F(RNNoiseDenoiserTest, HoldsBackTheChainDelayFrameByFrame) {
    RNNoiseDenoiser denoiser(model(synthetic::passBias));
    // Not one 480-sample frame at 48 kHz yet.
    EXPECT_TRUE(denoiser.process(std::vector<float>(100, 0.1f)).empty());
    // 160 samples in all fill one frame, whose 320 samples still lie inside
    // the 362-sample delay.
    EXPECT_TRUE(denoiser.process(std::vector<float>(60, 0.1f)).empty());
    // Each further frame hands on 160 samples, the first only what passes the delay.
    EXPECT_EQ(denoiser.process(std::vector<float>(160, 0.1f)).size(), 480u - 362u);
    // One sample short of a frame gives nothing; the next one completes it and releases 160 at
    // once.
    EXPECT_EQ(denoiser.process(std::vector<float>(159, 0.1f)).size(), 0u);
    EXPECT_EQ(denoiser.process(std::vector<float>(1, 0.1f)).size(), 160u);
    // 480 samples went in and 118 + 160 came out, so flush owes 202. A second flush has nothing
    // left to give.
    EXPECT_EQ(denoiser.flush().size(), 480u - (118u + 160u));
    EXPECT_TRUE(denoiser.flush().empty());
}

TEST_F(RNNoiseDenoiserTest, FlushRightAfterCreationIsEmpty) {
    RNNoiseDenoiser denoiser(model(0));
    EXPECT_TRUE(denoiser.flush().empty());
}

// Random chunk lengths from 0 to 700 cover empty calls, partial frames and several frames at once.
// The fixed seed repeats the same sequence on every run.
TEST_F(RNNoiseDenoiserTest, HandsOnExactlyWhatItWasGiven) {
    const auto shared = model(0);
    std::mt19937 generator(3);
    std::uniform_int_distribution<std::size_t> size(0, 700);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int trial = 0; trial < 8; ++trial) {
        RNNoiseDenoiser denoiser(shared);
        std::int64_t consumed = 0, emitted = 0;
        // Trial 0 makes no calls and so flushes an untouched denoiser; the last trial makes 35.
        const int calls = trial * 5;
        for (int call = 0; call < calls; ++call) {
            std::vector<float> chunk(trial == 0 ? 0 : size(generator));
            for (float& x : chunk) x = noise(generator);
            consumed += static_cast<std::int64_t>(chunk.size());
            const auto out = static_cast<std::int64_t>(denoiser.process(chunk).size());
            // No call may hand out more than has been taken in and not yet returned.
            EXPECT_LE(out, consumed - emitted) << "call " << call;
            emitted += out;
            // Once the delay is used up everything but the chain's last
            // partial frame has come out.
            const std::int64_t frames = consumed / 160;
            // With 500 samples consumed there are 3 full frames, 640 produced and 278 emitted
            // after the delay. With one frame, 320 - 362 is negative and the clamp makes it 0.
            const std::int64_t produced = frames == 0 ? 0 : 160 * frames + 160;
            EXPECT_EQ(emitted, std::clamp<std::int64_t>(produced - 362, 0, consumed));
        }
        emitted += static_cast<std::int64_t>(denoiser.flush().size());
        EXPECT_EQ(emitted, consumed) << "trial " << trial;
    }
}

// The chunkings are the whole input at once, single samples, an uneven mix and exactly one frame;
// none may shift the result.
TEST_F(RNNoiseDenoiserTest, OutputLinesUpWithInput) {
    const auto pass = model(synthetic::passBias);
    for (const std::vector<std::size_t>& chunks :
         {std::vector<std::size_t>{4000}, {1}, {100, 333, 17}, {160}}) {
        // An impulse comes back at its own position.
        for (std::size_t position : {0u, 361u, 1000u, 3999u}) {
            std::vector<float> impulse(4000, 0.0f);
            // Position 361 is the last inside the delay, and 3999 is the last of the input, which
            // comes out only through flush.
            impulse[position] = 0.5f;
            RNNoiseDenoiser denoiser(pass);
            const std::vector<float> out = denoise(denoiser, impulse, chunks);
            ASSERT_EQ(out.size(), impulse.size());
            // The search goes by magnitude, so the later check for more than 0.25, half the
            // impulse, also fails if the sign were flipped.
            const auto peak = std::max_element(
                out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
            EXPECT_EQ(static_cast<std::size_t>(peak - out.begin()), position)
                << "chunks of " << chunks[0];
            EXPECT_GT(*peak, 0.25f);
        }
    }
    // A tone comes back sample for sample: one sample of misalignment would
    // be off by 0.23 (RMS) here. (Far below this the suppressor's DC-removing
    // high-pass shifts the phase a little.)
    const std::vector<float> input = toneSampledAt16k(8000, 3000, 0.3);
    RNNoiseDenoiser denoiser(pass);
    const std::vector<float> out = denoise(denoiser, input, {512});
    ASSERT_EQ(out.size(), input.size());
    double worst = 0, squares = 0;
    // The first 400 and last 200 samples are left out, so the tone's abrupt start and stop do not
    // count towards the error.
    const std::size_t from = 400, to = input.size() - 200;
    for (std::size_t i = from; i < to; ++i) {
        const double error = out[i] - input[i];
        worst = std::max(worst, std::abs(error));
        squares += error * error;
    }
    EXPECT_LT(std::sqrt(squares / double(to - from)), 0.01);
    EXPECT_LT(worst, 0.05);
}

TEST_F(RNNoiseDenoiserTest, SuppressesWhatTheNetworkRemoves) {
    RNNoiseDenoiser denoiser(model(synthetic::muteBias));
    const std::vector<float> input = toneSampledAt16k(8000, 440, 0.3);
    const std::vector<float> out = denoise(denoiser, input, {320});
    ASSERT_EQ(out.size(), input.size());
    double energy = 0;
    // This is a sum over 7600 samples, not a mean; the untouched tone would give about 342.
    for (std::size_t i = 400; i < out.size(); ++i) energy += out[i] * out[i];
    // skip
    EXPECT_LT(energy, 1e-6);
}

// Two threads run at once, each with its own denoiser, and share only the constant model.
TEST_F(RNNoiseDenoiserTest, TracksShareOneModel) {
    const auto shared = model(0);
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> input(16000);
    for (float& x : input) x = noise(generator);

    RNNoiseDenoiser alone(shared);
    const std::vector<float> expected = denoise(alone, input, {320});
    auto track = [&] {
        RNNoiseDenoiser denoiser(shared);
        return denoise(denoiser, input, {320});
    };
    auto me = std::async(std::launch::async, track);
    auto others = std::async(std::launch::async, track);
    ASSERT_EQ(me.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(others.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // Exact equality is meant: the same input, chunks and weights must give the same floats as the
    // run made alone.
    EXPECT_EQ(me.get(), expected);
    EXPECT_EQ(others.get(), expected);
}

}  // namespace
}  // namespace OrvoPipeline
