/*
 * Checks the two stages ahead of the network: the preset configurations with the input size
 * derived from them, and the log-mel features computed from 16 kHz audio. The expected features
 * come from a slow double-precision calculation that uses none of the extractor's code, so a wrong
 * filter, window or scale shows up as a difference. Further cases pin frame counts for tiny
 * inputs, the floor for silence, the band a tone lands in, and exact repeatability when a
 * recording is cut into slices. The noise is seeded, so runs are repeatable.
 */
#include "ZadidiRIR/SortformerConfig.h"
#include "ZadidiRIR/SortformerMelExtractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace ZadidiRIR {
namespace {

// Expected values of one preset. Despite the config's field names, chunk, left and right count
// steps of 8 mel frames, not seconds: streaming's 6, 1 and 7 give (1 + 6 + 7) x 8 = 112 input
// frames, default's 340, 1 and 40 give 3048.
struct PresetRow {
    const char* name;
    SortformerConfig config;
    float chunk, left, right;
    std::int64_t predictionSubsampling, cache, speakers, period, silenceRows, inputFrames;
    const char* fileName;
};

TEST(SortformerConfig, PresetsCarryTheirGeometryAndNameTheirBundles) {
    const PresetRow rows[] = {
        {"default", SortformerConfig::defaultConfig(), 340, 1, 40, 8, 188, 4, 188, 3, 3048,
         "Sortformer.mlmodelc"},
        {"balanced", SortformerConfig::balanced(), 100, 1, 20, 8, 188, 4, 100, 3, 968,
         "Sortformer_balanced.mlmodelc"},
        {"streaming", SortformerConfig::streaming(), 6, 1, 7, 8, 188, 4, 32, 3, 112,
         "Sortformer_streaming.mlmodelc"},
        {"streamingUltra8", SortformerConfig::streamingUltra8(), 6, 1, 7, 8, 188, 8, 32, 3, 112,
         "Sortformer_streaming.mlmodelc"},
        {"nemotron3Offline", SortformerConfig::nemotron3Offline(), 340, 0, 40, 1, 264, 8, 300, 1,
         3040, "Sortformer_nemotron3-offline.mlmodelc"},
    };
    for (const PresetRow& row : rows) {
        SCOPED_TRACE(row.name);
        const SortformerConfig& c = row.config;
        EXPECT_EQ(c.chunkLenSeconds, row.chunk);
        EXPECT_EQ(c.leftContextSeconds, row.left);
        EXPECT_EQ(c.rightContextSeconds, row.right);
        EXPECT_EQ(c.predictionSubsamplingFactor, row.predictionSubsampling);
        EXPECT_EQ(c.spkcacheLen, row.cache);
        EXPECT_EQ(c.maxSpeakers, row.speakers);
        EXPECT_EQ(c.spkcacheUpdatePeriod, row.period);
        EXPECT_EQ(c.spkcacheSilFramesPerSpk, row.silenceRows);
        EXPECT_EQ(c.coreMLInputFrames(), row.inputFrames);
        EXPECT_EQ(c.coreMLModelFileName(), row.fileName);
        // What all five share.
        EXPECT_EQ(c.nMels, 128);
        EXPECT_EQ(c.nFFT, 400);
        EXPECT_EQ(c.hopLength, 160);
        EXPECT_EQ(c.sampleRate, 16000);
        EXPECT_EQ(c.subsamplingFactor, 8);
        EXPECT_EQ(c.fifoLen, 40);
        EXPECT_EQ(c.fcDModel, 512);
        EXPECT_EQ(c.offset, 0.5f);
        EXPECT_EQ(c.minSilenceDuration, 0.15f);
        EXPECT_EQ(c.silenceThreshold, 0.2f);
        EXPECT_EQ(c.predScoreThreshold, 0.25f);
        EXPECT_EQ(c.scoresBoostLatest, 0.05f);
        EXPECT_EQ(c.weakBoostRate, 1.5f);
        EXPECT_EQ(c.maxIndex, 99999);
    }
    // Each read is a fresh copy.
    SortformerConfig changed = SortformerConfig::streaming();
    changed.fifoLen = 3;
    EXPECT_EQ(SortformerConfig::streaming().fifoLen, 40);
}

TEST(SortformerConfig, InputFramesTruncateEachLengthOnItsOwn) {
    SortformerConfig c = SortformerConfig::streaming();
    // The fractions together exceed a whole step, so truncating the sum, 16.7, would give 128
    // frames and be caught.
    c.chunkLenSeconds = 6.9f;
    c.leftContextSeconds = 1.9f;
    c.rightContextSeconds = 7.9f;
    EXPECT_EQ(c.coreMLInputFrames(), 112);  // (1 + 6 + 7) x 8, not trunc(16.7) x 8
    c.chunkLenSeconds = std::numeric_limits<float>::quiet_NaN();
    EXPECT_DEATH(c.coreMLInputFrames(), "chunkLenSeconds");
}

// The features worked out again in double precision with a naive DFT,
// straight from the formulas.
std::vector<double> referenceFeatures(const std::vector<float>& x, std::int64_t& frames) {
    // 257 bins are the non-negative frequencies of a 512-point transform. The pad is half the
    // 400-sample window, which centres frame t on sample 160 t.
    const int n = 400, hop = 160, mels = 128, bins = 257, pad = 200;
    // Linear up to 1000 Hz, which is mel 15, then logarithmic with 27 mels for each factor of 6.4.
    // The two branches meet at 1000 Hz, and melToHz inverts both.
    auto hzToMel = [](double f) {
        return f < 1000 ? f / (200.0 / 3) : 15 + std::log(f / 1000) / (std::log(6.4) / 27);
    };
    auto melToHz = [](double m) {
        return m >= 15 ? 1000 * std::exp((m - 15) * (std::log(6.4) / 27)) : m * 200.0 / 3;
    };
    std::vector<double> edges(mels + 2);
    // 128 triangles need 130 edges, evenly spaced in mel from 0 to 8000 Hz. Band b rises from edge
    // b to b + 1 and falls to b + 2, so neighbours overlap by half.
    for (int j = 0; j < mels + 2; ++j) edges[j] = melToHz(hzToMel(8000) * j / (mels + 1));
    std::vector<double> bank(static_cast<std::size_t>(mels * bins));
    for (int b = 0; b < mels; ++b) {
        for (int k = 0; k < bins; ++k) {
            const double f = k * 16000.0 / 512;
            const double w =
                std::max(0.0, std::min((f - edges[b]) / (edges[b + 1] - edges[b]),
                                       (edges[b + 2] - f) / (edges[b + 2] - edges[b + 1])));
            // Dividing by half the triangle's width gives the bands equal area, so the wide high
            // bands don't outweigh the narrow low ones.
            bank[static_cast<std::size_t>(b * bins + k)] = w * 2 / (edges[b + 2] - edges[b]);
        }
    }
    const auto count = static_cast<std::int64_t>(x.size());
    // Reads the signal as if 200 mirrored samples stood on either side. With 1100 samples, index
    // 199 gives i = -1 and reads x[1], while i = 1159 reads x[2 x 1099 - 1159] = x[1039]. The
    // clamp matters only for inputs too short to mirror, and x must hold at least one sample.
    auto padded = [&](std::int64_t j) {
        std::int64_t i = j - pad;
        if (i < 0) i = -i;                        // x[pad - j] mirrors without the edge
        if (i >= count) i = 2 * (count - 1) - i;  // x[count - 2 - r]
        return static_cast<double>(
            x[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, count - 1))]);
    };
    // The padding adds exactly one window length, so the count depends on the hop alone: 1100 /
    // 160 + 1 = 7.
    frames = count / hop + 1;
    std::vector<double> out;
    for (std::int64_t t = 0; t < frames; ++t) {
        std::vector<double> frame(512, 0.0);
        for (int i = 0; i < n; ++i) {
            // A symmetric Hann window, hence n - 1. The last 112 entries of the frame stay zero;
            // where the window sits in the 512 points changes the phase but not the power.
            frame[i] =
                padded(t * hop + i) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)));
        }
        std::vector<double> power(bins);
        for (int k = 0; k < bins; ++k) {
            double re = 0, im = 0;
            for (int i = 0; i < 512; ++i) {
                re += frame[i] * std::cos(2 * std::numbers::pi * k * i / 512);
                im -= frame[i] * std::sin(2 * std::numbers::pi * k * i / 512);
            }
            // The factor 4 is the power of a spectrum of doubled amplitude. Without it, bands well
            // above the guard would come out lower by ln 4, about 1.39.
            power[k] = 4 * (re * re + im * im);
        }
        for (int b = 0; b < mels; ++b) {
            double e = 0;
            for (int k = 0; k < bins; ++k)
                e += power[k] * bank[static_cast<std::size_t>(b * bins + k)];
            // The guard 2^-24 keeps the logarithm finite for an empty band. Rows are appended
            // frame by frame, so band b of frame t is at t x 128 + b.
            out.push_back(std::log(e + std::ldexp(1.0, -24)));
        }
    }
    return out;
}

// Repeatable noise in [-0.5, 0.5): the unsigned arithmetic wraps modulo 2^32 and the same seed
// gives the same samples.
std::vector<float> uniformNoise(std::size_t count, std::uint32_t seed) {
    std::vector<float> x(count);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly; the low bits of such a generator
        // vary least.
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

TEST(SortformerMelExtractor, MatchesANaiveDoublePrecisionTransform) {
    SortformerMelExtractor extractor(SortformerConfig::streaming());
    // Short enough to be quick, long enough for frames that touch both pads.
    std::vector<float> x = uniformNoise(1100, 7);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += 0.3f * std::sin(0.05f * static_cast<float>(i));
    std::int64_t frames = 0;
    const std::vector<double> expected = referenceFeatures(x, frames);
    const SortformerMelSpectrum mel = extractor.extract(x);
    ASSERT_EQ(mel.nFrames, frames);
    ASSERT_EQ(mel.melSpec.size(), expected.size());
    double worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Relative error for values beyond 1 in magnitude, absolute error below that, so a feature
        // near zero can't blow up the ratio.
        worst = std::max(
            worst, std::abs(mel.melSpec[i] - expected[i]) / std::max(1.0, std::abs(expected[i])));
    }
    EXPECT_LT(worst, 1e-4);
}

TEST(SortformerMelExtractor, FrameCountsFollowTheHop) {
    SortformerMelExtractor extractor(SortformerConfig::streaming());
    // Empty input is the exception to count / 160 + 1 and gives no frame. One sample leaves
    // nothing to mirror, yet its frame must still be finite.
    const std::pair<std::size_t, std::int64_t> cases[] = {
        {0, 0}, {1, 1}, {199, 2}, {200, 2}, {16000, 101}};
    for (const auto& [samples, frames] : cases) {
        SCOPED_TRACE(samples);
        const SortformerMelSpectrum mel = extractor.extract(uniformNoise(samples, 3));
        EXPECT_EQ(mel.nFrames, frames);
        EXPECT_EQ(mel.melSpec.size(), static_cast<std::size_t>(frames * 128));
        EXPECT_TRUE(std::all_of(mel.melSpec.begin(), mel.melSpec.end(),
                                [](float v) { return std::isfinite(v); }));
    }
}

TEST(SortformerMelExtractor, SilenceGivesTheLogGuardInEveryBand) {
    SortformerMelExtractor extractor(SortformerConfig::streaming());
    const SortformerMelSpectrum mel = extractor.extract(std::vector<float>(3200, 0.0f));
    ASSERT_EQ(mel.nFrames, 21);
    // No energy leaves only the guard: ln(2^-24) = -24 x 0.693147 = -16.635532.
    for (float v : mel.melSpec) ASSERT_FLOAT_EQ(v, -16.635532f);
}

TEST(SortformerMelExtractor, AToneAtABinCentrePeaksInItsBand) {
    SortformerMelExtractor extractor(SortformerConfig::streaming());
    for (int bin : {20, 64, 150}) {
        SCOPED_TRACE(bin);
        std::vector<float> tone(8000);
        for (std::size_t i = 0; i < tone.size(); ++i) {
            // The tone has a whole number of cycles in 512 samples, so it sits on the bin's
            // centre: bin 64 is 64 x 16000 / 512 = 2000 Hz.
            tone[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * bin *
                                                         static_cast<double>(i) / 512));
        }
        const SortformerMelSpectrum mel = extractor.extract(tone);
        // Frame 25 of 51 covers samples 3800 to 4199, far from the mirrored ends, which would
        // smear the tone.
        const auto frame = mel.melSpec.begin() + 25 * 128;
        const auto peak = std::max_element(frame, frame + 128) - frame;
        // The loudest band is one whose filter covers the tone's bin, and
        // stands well above a band an octave away.
        EXPECT_GT(extractor.melFilterbank()[static_cast<std::size_t>(peak * 257 + bin)], 0.0f);
        float octaveDown = 0;
        for (std::int64_t b = 0; b < 128; ++b) {
            if (extractor.melFilterbank()[static_cast<std::size_t>(b * 257 + bin / 2)] > 0)
                octaveDown = frame[b];
        }
        // The features are natural logarithms, so 5 means about 148 times the energy.
        EXPECT_GT(frame[peak] - octaveDown, 5.0f);
    }
}

TEST(SortformerMelExtractor, AFrameIsBitwiseTheSameInAnySliceHoldingIt) {
    SortformerMelExtractor extractor(SortformerConfig::streaming());
    const std::vector<float> x = uniformNoise(16000, 11);
    const SortformerMelSpectrum whole = extractor.extract(x);
    for (std::int64_t first : {3, 40}) {
        SCOPED_TRACE(first);
        // Starting on a multiple of the hop keeps the slice's frames on the grid of the whole
        // recording. Local frame 1 would reach 40 samples before the slice, so the comparison
        // starts at 2.
        const std::vector<float> slice(x.begin() + first * 160, x.begin() + (first + 30) * 160);
        const SortformerMelSpectrum part = extractor.extract(slice);
        // Local frames 2 ... 27 lie away from the slice's own padding.
        for (std::int64_t local = 2; local < 28; ++local) {
            ASSERT_TRUE(std::equal(part.melSpec.begin() + local * 128,
                                   part.melSpec.begin() + (local + 1) * 128,
                                   whole.melSpec.begin() + (first + local) * 128))
                << "frame " << local;
        }
    }
}

}  // namespace
}  // namespace ZadidiRIR
