/*
 * Exercises a gain stage that measures the level of speech frame by frame and boosts quiet speech
 * towards a target, and a separate percentile measure of speech level. The gain tests feed
 * synthetic runs of constant level split by silent frames, then silence that gives the gain time
 * to settle, and read the outcome from levelReport(). Expected levels come from constantLevel,
 * which repeats the float arithmetic so that exact comparison is possible.
 */
#include "OrvoPipeline/InputGain.h"
#include "OrvoPipeline/SpeechLevel.h"

#include "AudioUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orvo_test::frame;
using OrvoPipeline::InputGain;
namespace SpeechLevel = OrvoPipeline::SpeechLevel;

namespace {

// The frame level the stage computes for a constant signal.
float constantLevel(float value) {
    // Summing in float, one sample at a time, keeps the same rounding as the measured level; a
    // closed formula could differ in the last bits and break the EXPECT_EQ checks. The 1e-12 keeps
    // the logarithm finite and puts silence at -120 dB.
    float sum = 0;
    for (std::size_t i = 0; i < frame; ++i) sum += value * value;
    return 10.0f * std::log10(sum / frame + 1e-12f);
}

float dbToAmplitude(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// A silent frame, then runs of 15 frames of `value`, each followed by one
// silent frame, so every run becomes speech evidence.
std::vector<float> speech(int runs, float value) {
    // 17 runs make 1 + 17 x 16 = 273 frames, of which 17 x 15 = 255 carry the value.
    std::vector<float> audio(frame, 0.0f);
    for (int r = 0; r < runs; ++r) {
        audio.insert(audio.end(), 15 * frame, value);
        audio.insert(audio.end(), frame, 0.0f);
    }
    return audio;
}

std::vector<float> silence(int frames) {
    return std::vector<float>(frames * frame, 0.0f);
}

}  // namespace

TEST(InputGain, AnalysesEveryWholeFrameAcrossBlocks) {
    InputGain gain;
    gain.process(std::vector<float>(100, 0.1f));
    EXPECT_EQ(gain.framesAnalysed(), 0);
    // 100 + 220 samples complete one frame of 320, so the remainder of the first block must have
    // been kept.
    gain.process(std::vector<float>(220, 0.1f));
    EXPECT_EQ(gain.framesAnalysed(), 1);
}

TEST(InputGain, ConstantToneIsNeverSpeech) {
    InputGain gain;
    std::vector<float> tone(frame * 1000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // The factor of root 2 turns the RMS level of -50 dB into the peak of a sine. That is
        // quiet enough to be boosted if it counted as speech, yet the output must equal the input
        // exactly.
        tone[i] = std::sqrt(2.0f) * std::pow(10.0f, -50.0f / 20) * std::sin(i * 0.3f);
    }
    EXPECT_EQ(gain.process(tone), tone);
    const auto report = gain.levelReport();
    EXPECT_EQ(report.speechLevelDB, std::nullopt);
    EXPECT_EQ(report.engagedAtSeconds, std::nullopt);
    EXPECT_EQ(report.maxGainDB, 0);
}

TEST(InputGain, EngagesOnlyBelowTheThresholdAndClampsTheWantedGain) {
    struct Case {
        const char* name;
        float value;
        bool thresholdAtLevel;  // engageBelowDB set to exactly the measured level
        bool engaged;
        float finalGain;
    };
    const Case cases[] = {
        {"at the threshold", dbToAmplitude(-38), true, false, 0},
        {"-40 dB wants 22 dB", dbToAmplitude(-40), false, true, 0},
        {"-60 dB is clamped to 36 dB", dbToAmplitude(-60), false, true, 36},
    };
    for (const auto& c : cases) {
        const float level = constantLevel(c.value);
        InputGain::Config config;
        // Setting the limit to the measured level itself shows that the comparison is strict:
        // speech exactly at the limit is left alone.
        if (c.thresholdAtLevel) config.engageBelowDB = level;
        InputGain gain(config);
        gain.process(speech(17, c.value));  // 255 evidence frames
        gain.process(silence(800));
        const auto report = gain.levelReport();
        ASSERT_TRUE(report.speechLevelDB) << c.name;
        EXPECT_EQ(static_cast<float>(*report.speechLevelDB), level) << c.name;
        EXPECT_EQ(report.engagedAtSeconds.has_value(), c.engaged) << c.name;
        // A finalGain of 0 in an engaged case means that the value is computed here: -18 - (-40) =
        // 22 dB. At -60 dB the wanted 42 dB exceeds the cap, so the table gives 36.
        const float expected = c.finalGain != 0 || !c.engaged ? c.finalGain : -18 - level;
        EXPECT_FLOAT_EQ(static_cast<float>(report.finalGainDB), expected) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(report.maxGainDB), expected) << c.name;
    }
}

TEST(InputGain, EngagedAtIsTheEndOfTheFirstRisingFrame) {
    InputGain gain;
    gain.process(speech(17, dbToAmplitude(-40)));
    gain.process(silence(10));
    // 273 frames of speech pattern; the level is decided at frame 275.
    ASSERT_TRUE(gain.levelReport().engagedAtSeconds);
    // The frame length is the float 0.02f, slightly off 0.02 when widened to double. Comparing
    // with a plain 5.5 would fail.
    EXPECT_DOUBLE_EQ(*gain.levelReport().engagedAtSeconds, 275 * static_cast<double>(0.02f));
}

// Engaging and releasing use different limits. Speech at -34 dB, exactly the release limit, keeps
// the gain on but lowers it to about 16 dB; speech at -33 dB turns it off.
TEST(InputGain, EngagedGainHoldsAtTheReleaseLevelAndReleasesAboveIt) {
    const float release = dbToAmplitude(-34);
    InputGain::Config config;
    config.releaseAboveDB = constantLevel(release);
    InputGain gain(config);
    gain.process(speech(17, dbToAmplitude(-40)));
    gain.process(silence(50));
    ASSERT_TRUE(gain.levelReport().engagedAtSeconds);
    // Enough evidence at the release level to become the 99th percentile.
    gain.process(speech(5, release));
    gain.process(silence(600));
    EXPECT_EQ(static_cast<float>(*gain.levelReport().speechLevelDB), constantLevel(release));
    EXPECT_FLOAT_EQ(static_cast<float>(gain.levelReport().finalGainDB),
                    -18 - constantLevel(release));
    gain.process(speech(5, dbToAmplitude(-33)));
    // 100 frames last 2 s, enough for a fall of 40 dB at this rate; about 16 dB are needed.
    gain.process(silence(100));
    EXPECT_EQ(gain.levelReport().finalGainDB, 0);  // released, fell at 20 dB/s
    EXPECT_GT(gain.levelReport().maxGainDB, 15);
}

TEST(InputGain, SoftKneeKeepsBoostedPeaksUnderFullScale) {
    InputGain::Config config;
    config.targetDB = -20;
    InputGain gain(config);
    gain.process(speech(17, dbToAmplitude(-40)));
    gain.process(silence(800));
    // The measured level is within a hair of -40 dB, so the gain is 20 dB.
    ASSERT_NEAR(gain.levelReport().finalGainDB, 20, 1e-4);
    // A gain of 20 dB multiplies by 10, so the samples reach 5.0, 0.5 and -0.95 before limiting.
    // The last shows that the knee bends values already below full scale, and negative ones alike.
    const auto out = gain.process(std::vector<float>{0.5f, 0.05f, -0.095f});
    EXPECT_NEAR(out[0], 0.9999f, 1e-4);
    EXPECT_LE(out[0], 0.9999f);
    EXPECT_NEAR(out[1], 0.5f, 1e-5);  // below the knee: not limited
    EXPECT_NEAR(out[2], -0.9462f, 1e-4);
}

// Comparing whole configurations also catches a change in a setting that should stay at its
// default.
TEST(InputGain, ConservativeVariant) {
    InputGain::Config expected;
    expected.minRunFrames = 25;
    expected.learnFrames = 500;
    EXPECT_EQ(InputGain::Config::conservative(), expected);
    EXPECT_NE(InputGain::Config::conservative(), InputGain::Config());
}

TEST(SpeechLevel, EightiethPercentileOfWholeFrames) {
    EXPECT_EQ(SpeechLevel::dBFS({}, 320), -120.0);
    // Audio shorter than a frame is measured as it is instead of being reported as silence.
    const std::vector<float> short100(100, 0.1f);
    EXPECT_NEAR(SpeechLevel::dBFS(short100, 320), -20.0, 1e-4);

    std::vector<float> two(640, 0.1f);
    std::fill(two.begin() + 320, two.end(), 0.01f);
    EXPECT_NEAR(SpeechLevel::dBFS(two, 320), -40.0, 1e-4);  // index floor(0.8) = 0: the quieter

    // 1100 samples are three frames of 320 and 140 left over; the loud tail lies wholly in those
    // 140.
    std::vector<float> three(1100, 0.01f);
    std::fill(three.begin() + 960, three.end(), 1.0f);  // the ignored remainder
    EXPECT_NEAR(SpeechLevel::dBFS(three, 320), -40.0, 1e-4);

    std::vector<float> five(1600, 0.01f);
    std::fill(five.begin() + 1280, five.end(), 0.1f);  // index floor(3.2) = 3
    EXPECT_NEAR(SpeechLevel::dBFS(five, 320), -40.0, 1e-4);
    // Now two of the five frames are loud, so index 3 of the sorted levels falls on a loud one.
    std::fill(five.begin() + 960, five.end(), 0.1f);
    EXPECT_NEAR(SpeechLevel::dBFS(five, 320), -20.0, 1e-4);
}
