/*
 * Runs audio through denoiser states whose synthetic weights fix the gain, and measures delay and
 * level at the output. The fixture writes a weights file, loads a model from it and hands out a
 * fresh state; processFrames then feeds that state whole frames in order. Each measurement takes a
 * new state, so no audio carries over from the case before.
 */
#include "OrvoPipeline/RNNoiseModel.h"
#include "OrvoPipeline/RNNoiseState.h"
#include "RNNoiseTestFiles.h"
#include "SyntheticRNNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace OrvoPipeline {
namespace {

constexpr int stateFrame = RNNoiseState::frameSize;

// Output has the length of the input. Samples after the last whole frame are not processed and
// stay zero, so callers use multiples of stateFrame.
std::vector<float> processFrames(RNNoiseState& state, const std::vector<float>& input) {
    std::vector<float> output(input.size());
    for (std::size_t at = 0; at + stateFrame <= input.size(); at += stateFrame) {
        state.processFrame(std::span<const float, stateFrame>(input.data() + at, stateFrame),
                           std::span<float, stateFrame>(output.data() + at, stateFrame));
    }
    return output;
}

class RNNoiseStateTest : public ::testing::Test {
  protected:
    std::unique_ptr<RNNoiseState> state(int gainBias) {
        // The vector's size names the file, m0 then m1, so a later model never overwrites an
        // earlier one. Models stay in the fixture and outlive the states held by the test body.
        models_.push_back(std::make_unique<RNNoiseModel>(folder_.write(
            "m" + std::to_string(models_.size()), synthetic::constantGainWeights(gainBias))));
        return models_.back()->makeState();
    }

  private:
    synthetic::TemporaryFolder folder_;
    std::vector<std::unique_ptr<RNNoiseModel>> models_;
};

TEST_F(RNNoiseStateTest, DelaysByOneFrame) {
    // Measured, since the filter's framing fixes the denoiser's latency.
    for (int position : {0, 100, 479, 700}) {
        auto pass = state(synthetic::passBias);
        std::vector<float> impulse(6 * stateFrame, 0.0f);
        impulse[position] = 0.5f;
        const std::vector<float> out = processFrames(*pass, impulse);
        const auto peak = std::max_element(
            out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_EQ(peak - out.begin(), position + RNNoiseState::delay) << position;
        // The peak was found by magnitude but is compared with its sign, so an inverted impulse
        // fails here.
        EXPECT_GT(*peak, 0.3f);
    }
}

TEST_F(RNNoiseStateTest, BandGainsOfTheNetworkShapeTheOutput) {
    struct Case {
        int gainBias;
        double expectedRatio;
    };
    // sigmoid(0) halves every band; the ratio is measured on the 16-bit-scale
    // network, so a -1..1 input must reach it scaled.
    for (const Case& c :
         {Case{synthetic::passBias, 1.0}, Case{0, 0.5}, Case{synthetic::muteBias, 0.0}}) {
        auto s = state(c.gainBias);
        std::vector<float> tone(20 * stateFrame);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.01f * std::sin(0.1 * i);
        const std::vector<float> out = processFrames(*s, tone);
        double in = 0, kept = 0;
        // Output is compared with the input one frame earlier, to match the delay, and the first
        // five frames are skipped to let the filter settle. The root of the energy ratio is an
        // amplitude ratio: a gain of 0.5 keeps a quarter of the energy and gives 0.5.
        for (std::size_t i = 5 * stateFrame; i < tone.size(); ++i) {
            in += tone[i - stateFrame] * tone[i - stateFrame];
            kept += out[i] * out[i];
        }
        EXPECT_NEAR(std::sqrt(kept / in), c.expectedRatio, 0.01) << c.gainBias;
    }
}

}  // namespace
}  // namespace OrvoPipeline
