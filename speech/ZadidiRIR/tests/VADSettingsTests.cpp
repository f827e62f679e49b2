/*
 * Checks the voice-activity settings and the steps that turn frame probabilities into speech
 * segments, on small numbers whose results can be worked out by hand. The pipeline tests follow
 * the order of use: a recording is cut into windows, the windows' frame probabilities are averaged
 * into one buffer, the buffer is turned into segments, and short regions and gaps are filtered
 * out. Each pipeline is built from a config, a sample rate and a number of frames per window, and
 * no state passes from one test to the next.
 */
#include "AudioCommon/AudioModelError.h"
#include "ZadidiRIR/VADConfig.h"
#include "ZadidiRIR/VADPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::SpeechSegment;
using Positions = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Compares the stored bytes, which is stricter than ==: 0.0f and -0.0f count as different.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(VADSettings, PresetsHoldTheNearestFloatsBitForBit) {
    struct Case {
        const VADConfig& config;
        float values[6];
    };
    const Case cases[] = {
        {VADConfig::sileroDefault(), {0.5f, 0.35f, 0.25f, 0.1f, 0.032f, 1.0f}},
        {VADConfig::defaultConfig(), {0.767f, 0.377f, 0.136f, 0.067f, 10.0f, 0.1f}},
    };
    for (const Case& c : cases) {
        // Same order as the values in the table, so the index printed on failure tells which field
        // is off.
        const float fields[6] = {c.config.onset,
                                 c.config.offset,
                                 c.config.minSpeechDuration,
                                 c.config.minSilenceDuration,
                                 c.config.windowDuration,
                                 c.config.stepRatio};
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(sameBits(fields[i], c.values[i])) << i;
    }
    const TurnCompletionConfig& turn = TurnCompletionConfig::defaultConfig();
    EXPECT_TRUE(sameBits(turn.threshold, 0.5f));
    EXPECT_TRUE(sameBits(turn.maxSilenceDuration, 2.0f));
    EXPECT_TRUE(sameBits(turn.preRollDuration, 0.5f));

    const SegmentationConfig& segmentation = SegmentationConfig::defaultConfig();
    EXPECT_EQ(segmentation.sincnetFilters().back(), 60);
    EXPECT_EQ(segmentation.sincnetFilters().size(), segmentation.sincnetKernelSizes().size());
    EXPECT_EQ(segmentation.sincnetFilters().size(), segmentation.sincnetStrides().size());
    EXPECT_EQ(segmentation.sampleRate(), 16000);
    EXPECT_EQ(segmentation.numClasses(), 7);
}

TEST(VADPipeline, WindowsStepWhileTheyFitThenOneAlignsToTheEnd) {
    // A window is 10 s, or 160000 samples, and the step is a tenth of it, 16000 samples.
    const VADPipeline pipeline{VADConfig::defaultConfig(), 16000, 589};
    struct Case {
        std::int64_t samples;
        Positions expected;
    };
    // At 168000 samples a window starting at 16000 would end at 176000, past the audio, so the
    // last one starts at 168000 - 160000 = 8000 instead. At 192000 the window starting at 32000
    // ends exactly on the last sample and no extra one is added. Audio shorter than a window gets
    // a single short window.
    const Case cases[] = {
        {0, {}},
        {80000, {{0, 80000}}},
        {160000, {{0, 160000}}},
        {168000, {{0, 160000}, {8000, 168000}}},
        {192000, {{0, 160000}, {16000, 176000}, {32000, 192000}}},
        {200000, {{0, 160000}, {16000, 176000}, {32000, 192000}, {40000, 200000}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pipeline.windowPositions(c.samples), c.expected) << c.samples;
    }
}

TEST(VADPipeline, AStepBelowOneSampleIsAConfigurationError) {
    VADConfig config = VADConfig::defaultConfig();
    config.stepRatio = 1e-6f;  // 0.16 samples
    // Construction lies outside the try block: the bad step is reported only once windows are laid
    // out.
    const VADPipeline pipeline{config, 16000, 589};
    try {
        pipeline.windowPositions(200000);
        FAIL() << "no error";
    } catch (const AudioCommon::AudioModelError& error) {
        EXPECT_EQ(error.kind(), AudioCommon::AudioModelError::Kind::invalidConfiguration);
    }
    // Empty audio gives no windows even with this config, so that case must be settled before the
    // step is rejected.
    EXPECT_TRUE(pipeline.windowPositions(0).empty());
}

TEST(VADPipeline, AggregationAveragesCoveringWindowsAndLeavesGapsAtZero) {
    VADConfig config;
    config.windowDuration = 2.0f;
    const VADPipeline pipeline{config, 2, 4};  // frames of 0.5 s = 1 sample
    // Window 0 covers frames 0-3, window 1 frames 2-5; frame 6 is uncovered.
    const Positions positions{{0, 4}, {2, 6}};
    // Frames under both windows hold the mean: frame 2 is (0.2 + 0.6) / 2 = 0.4 and frame 3 is
    // (0.4 + 0.8) / 2 = 0.6. The others keep their one value.
    const std::vector<std::vector<float>> probs{{0.1f, 0.2f, 0.2f, 0.4f}, {0.6f, 0.8f, 0.5f, 0.7f}};
    const std::vector<float> frames = pipeline.aggregateFrames(probs, positions, 7);
    ASSERT_EQ(frames.size(), 7u);
    const float expected[7] = {0.1f, 0.2f, 0.4f, 0.6f, 0.5f, 0.7f, 0.0f};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(frames[k], expected[k], 1e-6) << k;
    EXPECT_TRUE(pipeline.aggregateFrames(probs, positions, 0).empty());
    // A window without frames adds nothing.
    EXPECT_EQ(pipeline.aggregateFrames({{}, probs[1]}, positions, 7)[0], 0.0f);
}

TEST(VADPipeline, AggregationLeavesNoFrameOfACoveredBufferEmpty) {
    // 589 frames per 10 s window: frame times that are not exact in float
    // must still land every window frame on its own buffer frame.
    const VADPipeline pipeline{VADConfig::defaultConfig(), 16000, 589};
    for (std::int64_t samples : {80000, 160000, 320000, 336000}) {
        const Positions positions = pipeline.windowPositions(samples);
        const std::vector<std::vector<float>> ones(positions.size(), std::vector<float>(589, 1.0f));
        // With ones everywhere the average is exactly 1 however many windows overlap, so a frame
        // missed through rounding stands out as 0.
        const std::vector<float> frames = pipeline.aggregateFrames(ones, positions, samples);
        // Frames up to the last window's end are all covered.
        const auto covered = static_cast<std::size_t>(std::floor(
            static_cast<double>(positions.back().second) / 16000 / pipeline.frameDuration() +
            1e-6));
        // Half a window, 80000 samples, covers floor(294.5) = 294 frames. The added 1e-6 keeps a
        // quotient just below a whole number from losing its last frame.
        for (std::size_t k = 0; k < std::min(covered, frames.size()); ++k) {
            ASSERT_EQ(frames[k], 1.0f) << samples << " frame " << k;
        }
    }
}

TEST(VADPipeline, BinarisationUsesHysteresisAndClosesAtTheEnd) {
    VADConfig config = VADConfig::sileroDefault();
    // Zero minimum durations keep the filter from dropping or joining regions this short.
    config.minSpeechDuration = 0;
    config.minSilenceDuration = 0;
    const VADPipeline pipeline{config, 16000, 1};
    const std::vector<float> probs{0.1f, 0.6f, 0.4f, 0.3f, 0.9f};
    // Frame 1 (0.6) opens a region, frame 2 (0.4) lies between offset and onset and keeps it open,
    // and frame 3 (0.3) closes it. Frame 4 opens another, which ends with the input at 5 frames.
    const std::vector<SpeechSegment> segments = pipeline.binarize(probs);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].startTime, 0.032f * 1);
    EXPECT_EQ(segments[0].endTime, 0.032f * 3);
    EXPECT_EQ(segments[1].startTime, 0.032f * 4);
    EXPECT_EQ(segments[1].endTime, 0.032f * 5);
    EXPECT_TRUE(pipeline.binarize(std::vector<float>{}).empty());
    // Exactly the onset starts, exactly the offset continues.
    EXPECT_EQ(pipeline.binarize(std::vector<float>{0.5f, 0.35f}).size(), 1u);
    EXPECT_EQ(pipeline.binarize(std::vector<float>{0.5f, 0.35f})[0].endTime, 0.032f * 2);
}

TEST(VADPipeline, DurationFilterDropsShortRegionsBeforeBridgingGaps) {
    struct Case {
        float minSilence;
        std::vector<SpeechSegment> in, out;
    };
    // The first row loses its 0.1 s region and then bridges the 0.05 s gap. In the second,
    // bridging first would have joined everything into 0 to 0.8. The values 0.5 and 0.75 are exact
    // in binary, so the third row's gap is exactly 0.25.
    const Case cases[] = {
        {0.1f, {{0, 0.3f}, {0.35f, 0.7f}, {1.0f, 1.1f}}, {{0, 0.7f}}},
        // A short region between two long ones is dropped first, so its
        // neighbours are measured across the whole gap.
        {0.1f, {{0, 0.3f}, {0.35f, 0.4f}, {0.45f, 0.8f}}, {{0, 0.3f}, {0.45f, 0.8f}}},
        // A gap of exactly the minimum silence keeps the regions apart.
        {0.25f, {{0, 0.5f}, {0.75f, 1.25f}}, {{0, 0.5f}, {0.75f, 1.25f}}},
        {0.25f, {{0, 0.5f}, {0.74f, 1.25f}}, {{0, 1.25f}}},
        {0.1f, {}, {}},
    };
    for (const Case& c : cases) {
        VADConfig config = VADConfig::sileroDefault();
        // The minimum speech duration stays at the preset's 0.25 s in every row.
        config.minSilenceDuration = c.minSilence;
        std::vector<SpeechSegment> out = VADPipeline{config, 16000, 1}.filterDurations(c.in);
        ASSERT_EQ(out.size(), c.out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].startTime, c.out[i].startTime);
            EXPECT_EQ(out[i].endTime, c.out[i].endTime);
        }
    }
}

}  // namespace
}  // namespace ZadidiRIR
