/*
 * Pins the default network settings and the smoothing factor derived from hop size, sample rate
 * and time constant. A changed default fails here directly rather than as a shape error elsewhere.
 */
#include "SpeechEnhancement/DeepFilterNet3Config.h"

#include <gtest/gtest.h>

namespace SpeechEnhancement {
namespace {

TEST(DeepFilterNet3Config, DefaultsAreThe48kHzNetwork) {
    const auto& config = DeepFilterNet3Config::defaultConfig();
    EXPECT_EQ(config.fftSize, 960);
    EXPECT_EQ(config.hopSize, 480);
    // Derived from the transform size: a real transform of 960 samples has 960 / 2 + 1 = 481 bins.
    EXPECT_EQ(config.freqBins(), 481);
    EXPECT_EQ(config.erbBands, 32);
    EXPECT_EQ(config.dfBins, 96);
    EXPECT_EQ(config.dfOrder, 5);
    EXPECT_EQ(config.dfLookahead, 2);
    EXPECT_EQ(config.convCh, 64);
    EXPECT_EQ(config.embHidden, 256);
    EXPECT_EQ(config.encGruLayers, 1);
    EXPECT_EQ(config.erbDecGruLayers, 2);
    EXPECT_EQ(config.dfHidden, 256);
    EXPECT_EQ(config.dfGruLayers, 2);
    EXPECT_EQ(config.encLinGroups, 32);
    EXPECT_EQ(config.linGroups, 16);
    EXPECT_EQ(config.dfGruInGroups, 8);
    EXPECT_EQ(config.sampleRate, 48000);
    EXPECT_EQ(config.convLookahead, 2);
    EXPECT_EQ(config.lsnrMax, 35.0f);
    EXPECT_EQ(config.lsnrMin, -15.0f);
    EXPECT_EQ(config.normTau, 1.0f);
}

// The decay is exp(-hopSize / (sampleRate * normTau)), and all four results equal it rounded to
// three decimals. The float comparison allows only a few units in the last place, so the unrounded
// 0.99005 would fail against 0.99.
TEST(DeepFilterNet3Config, NormAlphaIsTheRoundedDecayPerHop) {
    struct Case {
        std::int64_t hopSize, sampleRate;
        float normTau, alpha;
    } cases[] = {
        {480, 48000, 1.0f, 0.99f},    // exp(-0.01) = 0.99005
        {480, 16000, 1.0f, 0.97f},    // exp(-0.03) = 0.97045
        {48, 48000, 1.0f, 0.999f},    // exp(-0.001) = 0.9990005
        {480, 48000, 0.01f, 0.368f},  // exp(-1) = 0.36788
    };
    for (const Case& c : cases) {
        DeepFilterNet3Config config;
        config.hopSize = c.hopSize;
        config.sampleRate = c.sampleRate;
        config.normTau = c.normTau;
        EXPECT_FLOAT_EQ(config.normAlpha(), c.alpha) << c.hopSize << " " << c.sampleRate;
    }
}

}  // namespace
}  // namespace SpeechEnhancement
