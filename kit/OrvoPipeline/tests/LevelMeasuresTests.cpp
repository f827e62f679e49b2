/*
 * Exercises two level measures on synthetic audio: NoiseFloor, which collects frames over several
 * add() calls and reads a percentile from whole-decibel bins, and SpeechClarity, which gives the
 * spread between loud and quiet frames of one buffer. Both refuse to judge from too few frames and
 * leave out frames holding infinity or NaN. The helpers build frames of constant level, so
 * expected results follow from counting frames.
 */
#include "OrvoPipeline/NoiseFloor.h"
#include "OrvoPipeline/SpeechClarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using OrvoPipeline::NoiseFloor;
namespace SpeechClarity = OrvoPipeline::SpeechClarity;

namespace {

std::vector<float> level(int frames, double db, int frameLength = 320) {
    // At -120 dB the samples are exact zeros, so the frames are true silence.
    const float value = db <= -120 ? 0.0f : static_cast<float>(std::pow(10.0, db / 20));
    return std::vector<float>(static_cast<std::size_t>(frames * frameLength), value);
}

std::vector<float> join(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(NoiseFloor, NeedsOneHundredFrames) {
    NoiseFloor floor(0.1);
    // 31999 samples are one short of 100 frames of 320.
    floor.add(std::vector<float>(31999, 0.0f));
    EXPECT_EQ(floor.floorDB(), std::nullopt);
    floor.add(std::vector<float>(1, 0.0f));
    EXPECT_EQ(floor.floorDB(), -120.0);
    EXPECT_EQ(floor.percentile(), 0.1);
}

TEST(NoiseFloor, FramesFormAcrossCalls) {
    std::vector<float> audio;
    for (int i = 0; i < 200; ++i) {
        // The step of 37 modulo 90 scatters the levels between -100 and -11 dB, so a frame cut at
        // the wrong place would mix different levels.
        auto f = level(1, -100 + (i * 37) % 90);
        audio.insert(audio.end(), f.begin(), f.end());
    }
    for (double p : {0.1, 0.5, 0.9}) {
        NoiseFloor whole(p), pieces(p);
        whole.add(audio);
        // Pieces of 100 do not divide a frame of 320, so frames have to be completed across calls.
        for (std::size_t i = 0; i < audio.size(); i += 100) {
            pieces.add(std::span<const float>(audio).subspan(
                i, std::min<std::size_t>(100, audio.size() - i)));
        }
        EXPECT_EQ(whole.floorDB(), pieces.floorDB()) << p;
    }
}

TEST(NoiseFloor, BinsAndPercentile) {
    struct Case {
        const char* name;
        std::vector<float> audio;
        double percentile;
        double expected;
    };
    std::vector<float> square(32000);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i % 2) ? 1.0f : -1.0f;
    // An amplitude of 4 is about +12 dB and lands in the top bin, 0 dB.
    std::vector<float> louder(32000, 4.0f);
    const Case cases[] = {
        {"silence", level(100, -120), 0.1, -120},
        {"full-scale square wave", square, 0.1, 0},
        {"louder than full scale", louder, 0.1, 0},
        {"10 quiet and 90 loud frames", join(level(10, -80), level(90, -30)), 0.1, -30},
        {"11 quiet and 89 loud frames", join(level(11, -80), level(89, -30)), 0.1, -80},
        {"rounds to the nearest bin", level(100, -79.6), 0.1, -80},
        {"rounds up past the half", level(100, -79.4), 0.1, -79},
        {"percentile of one", level(100, -50), 1.0, 0},
    };
    for (const auto& c : cases) {
        // The floor is the first bin at which the running count exceeds the percentile's share.
        // For 0.1 of 100 frames that share is 10, so 10 quiet frames are not enough and 11 are.
        // For 1.0 no count exceeds 100, which leaves the top bin.
        NoiseFloor floor(c.percentile);
        floor.add(c.audio);
        EXPECT_EQ(floor.floorDB(), c.expected) << c.name;
    }
}

TEST(NoiseFloor, NonFiniteFramesAreNotCounted) {
    NoiseFloor floor(0.1);
    auto audio = level(100, -120);
    // One bad sample discards its whole frame, so one more good frame is needed to reach 100.
    audio[5] = std::numeric_limits<float>::infinity();
    floor.add(audio);
    EXPECT_EQ(floor.droppedFrames(), 1);
    EXPECT_EQ(floor.floorDB(), std::nullopt);  // 99 frames counted
    floor.add(level(1, -120));
    EXPECT_EQ(floor.floorDB(), -120.0);
}

TEST(SpeechClarity, SpreadBetweenLoudAndQuietFrames) {
    struct Case {
        const char* name;
        std::vector<float> audio;
        double expected;
    };
    // 1599 samples hold only nine whole frames of 160, one below the minimum. Where loud and
    // silent frames both register, the spread is -20 - (-120) = 100 dB; 5 loud frames in 100 are
    // too few to move the loud end.
    const Case cases[] = {
        {"nine frames", std::vector<float>(1599, 0.5f), 0},
        {"constant level", std::vector<float>(1600, 0.5f), 0},
        {"10 silent then 90 loud", join(level(10, -120, 160), level(90, -20, 160)), 100},
        {"1 silent then 9 loud", join(level(1, -120, 160), level(9, -20, 160)), 100},
        {"2 silent then 8 loud", join(level(2, -120, 160), level(8, -20, 160)), 100},
        {"95 silent then 5 loud", join(level(95, -120, 160), level(5, -20, 160)), 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SpeechClarity::dB(c.audio, 160), c.expected, 1e-4) << c.name;
    }
}

TEST(SpeechClarity, NonFiniteFramesAreLeftOut) {
    auto audio = join(level(10, -120, 160), level(90, -20, 160));
    // The NaN hits frame 50, a loud one; the remaining 99 frames still give the full spread.
    audio[50 * 160] = std::numeric_limits<float>::quiet_NaN();  // one loud frame lost
    EXPECT_NEAR(SpeechClarity::dB(audio, 160), 100, 1e-4);
    auto few = level(10, -20, 160);
    few[0] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SpeechClarity::dB(few, 160), 0);
}

// A frame length of zero must end the process with a message that mentions the frame, not return a
// value.
TEST(SpeechClarityDeathTest, FrameMustBePositive) {
    EXPECT_DEATH(SpeechClarity::dB(std::vector<float>(10), 0), "frame");
}
