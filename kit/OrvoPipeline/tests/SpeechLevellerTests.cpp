/*
 * Feeds synthetic audio of known level through the leveller and checks the samples and the
 * reported gain. Speech frames gather into an utterance, a long enough pause closes it, and only
 * then can the measured level engage a gain, which moves in small steps from the following frame
 * on. Level, gain and pending samples live in the leveller between process calls, so most tests
 * build up a state with one call and examine it with the next. Expected values rely on constant
 * signals, whose level follows directly from their amplitude.
 */
#include "OrvoPipeline/SpeechLeveller.h"

#include "AudioUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using orvo_test::frame;
using OrvoPipeline::SpeechLeveller;

namespace {

// A constant signal whose frame level is `db` dBFS (digital silence for -120).
void addFrames(std::vector<float>& audio, int frames, float db) {
    // The RMS of a constant signal equals its amplitude, so -20 dB gives 0.1. Zero has no finite
    // level in dB, hence the separate branch for silence.
    const float value = db <= -120 ? 0.0f : std::pow(10.0f, db / 20.0f);
    audio.insert(audio.end(), frames * frame, value);
}

// `count` utterances of `speechFrames` at `db`, each followed by a 25-frame
// pause that closes it.
std::vector<float> utterances(int count, float db, int speechFrames = 20) {
    // The leading silence and the closing pauses make one default utterance 5 + 20 + 25 = 50
    // frames long.
    std::vector<float> audio;
    addFrames(audio, 5, -120);
    for (int i = 0; i < count; ++i) {
        addFrames(audio, speechFrames, db);
        addFrames(audio, 25, -120);
    }
    return audio;
}

std::vector<float> run(SpeechLeveller& leveller, const std::vector<float>& audio) {
    return leveller.process(audio);
}

}  // namespace

TEST(SpeechLeveller, DigitalSilencePassesUntouchedWithoutCopying) {
    SpeechLeveller leveller;
    std::vector<float> silence(frame * 100, 0.0f);
    // A moved vector keeps its heap buffer, so finding the same address in the output proves that
    // the samples were not copied.
    const float* data = silence.data();
    auto out = leveller.process(std::move(silence));
    EXPECT_EQ(out.data(), data);
    const auto report = leveller.levelReport();
    EXPECT_EQ(report.speechLevelDB, std::nullopt);
    EXPECT_EQ(report.engagedAtSeconds, std::nullopt);
    EXPECT_EQ(report.finalGainDB, 0);
}

TEST(SpeechLeveller, QuietUtteranceEngagesAndTheRampStartsWithTheNextFrame) {
    SpeechLeveller leveller;
    auto audio = utterances(1, -45);
    // Frames: 5 silence + 20 speech + 25 silence; the 50th closes the utterance.
    auto out = run(leveller, audio);
    EXPECT_EQ(out, audio);  // the gain of the closing analysis is not yet applied
    const auto report = leveller.levelReport();
    ASSERT_TRUE(report.engagedAtSeconds);
    // The frame length is a float widened to double, so 50 frames come to slightly less than 1 s
    // and comparing with 1.0 would fail.
    EXPECT_DOUBLE_EQ(*report.engagedAtSeconds, 50 * static_cast<double>(0.02f));
    EXPECT_FLOAT_EQ(static_cast<float>(report.finalGainDB), 0.48f);
    ASSERT_TRUE(report.speechLevelDB);
    EXPECT_NEAR(*report.speechLevelDB, -45, 0.01);

    // The next frame ramps linearly from 0 to 0.48 dB.
    std::vector<float> ones(frame, 0.001f);
    out = leveller.process(ones);
    EXPECT_FLOAT_EQ(out.front(), 0.001f);
    // The ramp is spread over the 320 samples of a frame, so the last sample has reached 319/320
    // of the step; the full 0.48 dB applies from the next frame.
    EXPECT_FLOAT_EQ(out.back(), 0.001f * std::pow(10.0f, 0.48f * 319 / 320 / 20));
    // The gain keeps rising by 0.48 dB per frame up to target minus level.
    leveller.process(std::vector<float>(frame * 100, 0.0f));
    // From -45 dB to the -22 dB target takes about 23 dB. A hundred frames at 0.48 dB allow 48 dB,
    // so the gain has arrived, and silence does not alter the measured level.
    EXPECT_NEAR(leveller.levelReport().finalGainDB, -22 - *report.speechLevelDB, 1e-3);
}

TEST(SpeechLeveller, LoudEvenSpeechIsLeftAlone) {
    SpeechLeveller leveller;
    // Speech at -20 dB is already above the -22 dB target, so the output must equal the input
    // sample for sample.
    auto audio = utterances(4, -20);
    EXPECT_EQ(run(leveller, audio), audio);
    EXPECT_EQ(leveller.levelReport().engagedAtSeconds, std::nullopt);
    EXPECT_EQ(leveller.summary().maxGainDB, 0);
}

TEST(SpeechLeveller, UtteranceBoundaries) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> frames;  // (count, level)
        bool engaged;
    };
    // The two-run cases hold 8 speech frames on each side of the pause. Joined they make 16 and
    // pass the minimum of 15; separated, each run is too short and is dropped.
    const Case cases[] = {
        {"15 speech frames make an utterance", {{5, -120}, {15, -45}, {25, -120}}, true},
        {"14 speech frames are discarded", {{5, -120}, {14, -45}, {25, -120}}, false},
        {"a 24-frame pause joins two runs",
         {{5, -120}, {8, -45}, {24, -120}, {8, -45}, {25, -120}},
         true},
        {"a 25-frame pause separates them",
         {{5, -120}, {8, -45}, {25, -120}, {8, -45}, {25, -120}},
         false},
        {"speech at the absolute floor is not speech", {{5, -120}, {20, -60}, {25, -120}}, false},
    };
    for (const auto& c : cases) {
        std::vector<float> audio;
        for (auto [count, db] : c.frames) addFrames(audio, count, db);
        SpeechLeveller leveller;
        run(leveller, audio);
        EXPECT_EQ(leveller.levelReport().engagedAtSeconds.has_value(), c.engaged) << c.name;
    }
}

TEST(SpeechLeveller, SoftLimiterKeepsBoostedPeaksUnderTheCeiling) {
    SpeechLeveller leveller;
    run(leveller, utterances(1, -45));
    leveller.process(std::vector<float>(frame * 100, 0.0f));  // gain rises to about +23 dB
    EXPECT_FALSE(leveller.summary().peakLimited);
    std::vector<float> block(frame, 0.0f);
    // With about 23 dB of gain, 0.1 would become roughly 1.4. The sample must be held below 0.89
    // in magnitude and keep its negative sign.
    block[10] = -0.1f;
    const auto out = leveller.process(block);
    EXPECT_LT(out[10], -0.6675f);
    EXPECT_GT(out[10], -0.89f);
    EXPECT_TRUE(leveller.summary().peakLimited);
}

TEST(SpeechLeveller, CalmUtterancesDisengageAndTheGainSnapsBackToZero) {
    SpeechLeveller leveller;
    std::vector<float> audio;
    addFrames(audio, 5, -120);
    addFrames(audio, 20, -39);  // quiet: engages while learning
    addFrames(audio, 25, -120);
    run(leveller, audio);
    ASSERT_TRUE(leveller.levelReport().engagedAtSeconds);
    // The second utterance still engages (the 90th percentile of two is the
    // quieter one); the next 20 are calm.
    run(leveller, utterances(21, -37));
    // Levels of -39 and -37 dB call for 17 and 15 dB of gain, so a peak above 10 dB shows that the
    // boost really took hold before it was released.
    const auto engaged = leveller.summary();
    EXPECT_GT(engaged.maxGainDB, 10);
    // Long silence: the gain glides down and snaps to exactly 0 dB.
    leveller.process(std::vector<float>(frame * 100, 0.0f));
    EXPECT_EQ(leveller.summary().finalGainDB, 0);
    auto loud = utterances(1, -37);
    // Exact equality holds only if the gain is truly zero; a tiny remainder from the glide would
    // alter the samples.
    EXPECT_EQ(leveller.process(loud), loud);
    EXPECT_GE(leveller.summary().maxGainDB, 0);
    EXPECT_LE(leveller.summary().minGainDB, 0);
}

TEST(SpeechLeveller, ChunkSizesDoNotChangeTheOutput) {
    std::vector<float> audio = utterances(1, -45);
    auto more = utterances(3, -30, 30);
    audio.insert(audio.end(), more.begin(), more.end());
    // Flipping the sign of each seventh sample leaves the frame energy unchanged but makes a
    // shifted or swapped sample visible in the comparison.
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] *= (i % 7 == 0) ? -1.0f : 1.0f;

    SpeechLeveller whole;
    const auto expected = whole.process(audio);
    // Single samples, one more than a 320-sample frame, and 12.5 frames put the chunk edges at
    // varying places inside frames. The audio is 220 whole frames, so no partial frame is left
    // waiting at the end.
    for (std::size_t chunk : {1u, 321u, 4000u}) {
        SpeechLeveller pieces;
        std::vector<float> out;
        for (std::size_t i = 0; i < audio.size(); i += chunk) {
            const std::size_t end = std::min(audio.size(), i + chunk);
            auto part = pieces.process(std::vector<float>(audio.begin() + i, audio.begin() + end));
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(out, expected) << chunk;
        EXPECT_EQ(pieces.summary(), whole.summary()) << chunk;
    }
}

TEST(SpeechLeveller, NonFiniteFramesAreCountedNotMeasured) {
    SpeechLeveller leveller;
    std::vector<float> audio(frame * 3, 0.0f);
    // The bad sample lies in the second of three frames, so exactly one frame is counted as
    // dropped while the output keeps its full length.
    audio[frame + 5] = std::numeric_limits<float>::quiet_NaN();
    auto out = leveller.process(audio);
    EXPECT_EQ(out.size(), audio.size());
    EXPECT_EQ(leveller.droppedFrames(), 1);
    EXPECT_EQ(leveller.levelReport().speechLevelDB, std::nullopt);
}
