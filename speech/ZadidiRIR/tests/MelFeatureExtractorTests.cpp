/*
 * Checks the mel feature extractor against a slow reference worked out in double precision, and
 * against properties the features must have. Seeded noise goes through both the extractor and the
 * reference, and the two are compared by the largest relative error. Other tests cover frame
 * counts, removal of the mean log energy per band, the window and filterbank tables, the spread of
 * NaN, and equal results for different thread counts and for concurrent callers. The tensor thread
 * count is set outside the extractor, so the test that changes it puts the old value back.
 */
#include "ZadidiRIR/MelFeatureExtractor.h"

#include "MLXCommon/TensorThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <thread>

namespace ZadidiRIR {
namespace {

using Extractor = MelFeatureExtractor;

// The sequence of mt19937 is fixed by the C++ standard but the algorithm of normal_distribution is
// not, so a seed repeats its samples within one standard library and may not across two.
// Expectations are therefore computed from the same vector, not stored as numbers.
std::vector<float> normalNoise(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 0.3f);
    std::vector<float> v(count);
    for (float& x : v) x = normal(random);
    return v;
}

// The 80 energies of one 400-sample frame written out from the definition
// in double precision: Hamming window, direct 512-point DFT, 4 |X|^2 and
// HTK bands with area normalisation.
std::vector<double> naiveFrameEnergies(const double* frame) {
    auto mel = [](double f) { return 2595.0 * std::log10(1.0 + f / 700.0); };
    auto hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
    std::vector<double> edges;
    // 82 edges, equally spaced in mel, bound 80 triangles: band m rises from edges[m], peaks at
    // edges[m + 1] and ends at edges[m + 2], so it shares half its span with the next band.
    for (int i = 0; i < 82; ++i) edges.push_back(hz(mel(20) + i * (mel(8000) - mel(20)) / 81));
    std::vector<double> power(257);
    for (int k = 0; k < 257; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < 400; ++i) {
            const double v = frame[i] * (0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / 399));
            // The angle uses 512 while the sum stops at 400 samples, which equals padding the
            // windowed frame with 112 zeros. Bins 0 to 256 are enough because a real input's upper
            // half mirrors them.
            re += v * std::cos(2 * std::numbers::pi * k * i / 512);
            im -= v * std::sin(2 * std::numbers::pi * k * i / 512);
        }
        power[k] = 4 * (re * re + im * im);
    }
    std::vector<double> out;
    for (int m = 0; m < 80; ++m) {
        double sum = 0;
        for (int k = 0; k < 257; ++k) {
            // Bins are 16000 / 512 = 31.25 Hz apart, so bin 256 falls on 8000 Hz.
            const double f = k * 31.25;
            const double up = (f - edges[m]) / (edges[m + 1] - edges[m]);
            const double down = (edges[m + 2] - f) / (edges[m + 2] - edges[m + 1]);
            // Outside the triangle one of the two slopes is negative, and the inner minimum with
            // the outer maximum turns that into zero weight.
            sum += power[k] * std::max(0.0, std::min(up, down)) * 2 / (edges[m + 2] - edges[m]);
        }
        out.push_back(std::max(sum, 1e-10));
    }
    return out;
}

// Every frame of an input: pre-emphasis, then the mirrored padding.
std::vector<double> naiveEnergies(const std::vector<float>& x) {
    const auto n = static_cast<std::int64_t>(x.size());
    std::vector<double> y(x.size());
    // The first sample has no predecessor and stays whole: a constant 0.5 becomes 0.5, 0.015,
    // 0.015 and so on.
    for (std::int64_t i = 0; i < n; ++i) y[i] = x[i] - (i > 0 ? 0.97 * x[i - 1] : 0.0);
    std::vector<double> padded;
    // The mirror leaves out the edge sample, giving y[200] down to y[1]. Inputs too short for that
    // repeat their last sample: with n = 161, indices 200 to 161 all become y[160].
    for (std::int64_t p = 0; p < 200; ++p) padded.push_back(y[std::min(200 - p, n - 1)]);
    padded.insert(padded.end(), y.begin(), y.end());
    for (std::int64_t k = 0; k < 200; ++k)
        padded.push_back(y[std::max<std::int64_t>(0, n - 2 - k)]);
    std::vector<double> out;
    // Frame t starts at padded index t * 160, which centres it on sample t * 160. It ends within
    // the padding because t * 160 + 400 is at most n + 400.
    for (std::int64_t t = 0; t <= n / 160; ++t) {
        const std::vector<double> frame = naiveFrameEnergies(padded.data() + t * 160);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

void expectRelativelyClose(const std::vector<float>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    double worst = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The floor of 1e-10 in the reference keeps this division defined for silent bands.
        worst = std::max(worst, std::abs(actual[i] - expected[i]) / expected[i]);
    }
    EXPECT_LT(worst, 1e-4);
}

TEST(MelFeatureExtractor, FramesFollowTheHopWithCentredPadding) {
    const Extractor extractor;
    for (auto [samples, frames] : {std::pair{16000, 101}, {159, 1}, {160, 2}, {1, 1}, {0, 0}}) {
        const auto features =
            extractor.extractRaw(normalNoise(static_cast<std::size_t>(samples), 1));
        EXPECT_EQ(features.nFrames, frames) << samples;
        EXPECT_EQ(features.melSpec.size(), static_cast<std::size_t>(frames * 80)) << samples;
    }
    // One sample: its frame is 400 copies of it.
    const auto single = extractor.melEnergies(std::vector<float>{0.5f});
    const std::vector<double> copies(400, 0.5);
    expectRelativelyClose(single.melSpec, naiveFrameEnergies(copies.data()));
}

TEST(MelFeatureExtractor, EnergiesMatchADirectTransform) {
    const Extractor extractor;
    for (std::size_t samples : {1000u, 161u}) {
        const std::vector<float> x = normalNoise(samples, 7);
        expectRelativelyClose(extractor.melEnergies(x).melSpec, naiveEnergies(x));
    }
}

TEST(MelFeatureExtractor, LogEnergiesLoseTheirMeanAndTheInputScale) {
    const Extractor extractor;
    const std::vector<float> x = normalNoise(4000, 11);
    std::vector<float> louder = x;
    // Tripling the samples multiplies their power by 9 and adds ln 9, about 2.197, to each log
    // energy above the floor. The shift is the same in each frame, so taking away the band's mean
    // over time cancels it.
    for (float& v : louder) v *= 3.0f;
    const auto features = extractor.extractRaw(x);
    const auto scaled = extractor.extractRaw(louder);
    const auto energies = extractor.melEnergies(x);
    for (std::size_t i = 0; i < features.melSpec.size(); ++i) {
        EXPECT_NEAR(features.melSpec[i], scaled.melSpec[i], 1e-3) << i;
    }
    for (int m = 0; m < 80; ++m) {
        double mean = 0, sum = 0;
        for (std::int64_t t = 0; t < features.nFrames; ++t) {
            sum += features.melSpec[t * 80 + m];
            mean += std::log(energies.melSpec[t * 80 + m]) / features.nFrames;
        }
        EXPECT_NEAR(sum, 0.0, 1e-3);
        EXPECT_NEAR(features.melSpec[m], std::log(energies.melSpec[m]) - mean, 1e-4);
    }
    // Silence sits on the floor everywhere and normalises to zero.
    const auto silence = extractor.extractRaw(std::vector<float>(3200, 0.0f));
    EXPECT_TRUE(std::all_of(silence.melSpec.begin(), silence.melSpec.end(),
                            [](float v) { return v == 0.0f; }));
    const auto floor = extractor.melEnergies(std::vector<float>(3200, 0.0f));
    EXPECT_TRUE(std::all_of(floor.melSpec.begin(), floor.melSpec.end(),
                            [](float v) { return v == 1e-10f; }));
}

TEST(MelFeatureExtractor, WindowAndBandsHaveTheirShapes) {
    const Extractor extractor;
    const auto& w = extractor.window();
    EXPECT_NEAR(w[0], 0.08f, 1e-6);
    EXPECT_NEAR(w[399], 0.08f, 1e-6);
    // With 400 points no sample sits on the peak. At index 200 the angle is pi + pi / 399, so the
    // cosine changes sign and the window's minus becomes the plus here.
    EXPECT_NEAR(w[200], 0.54f + 0.46f * std::cos(std::numbers::pi_v<float> / 399), 1e-6);
    const auto& bank = extractor.melFilterbank();
    // Band 0 (20, 42.5, 65.7 Hz) weighs only bins 1 and 2.
    for (int k = 0; k < 257; ++k) EXPECT_EQ(bank[k] > 0, k == 1 || k == 2) << k;
    // The last band ends at 8000 Hz.
    EXPECT_GT(bank[79 * 257 + 255], 0.0f);
    // Bin 255 is at 7968.75 Hz, still inside the band, while bin 256 lies exactly on the closing
    // edge, where the weight is zero.
    EXPECT_EQ(bank[79 * 257 + 256], 0.0f);
    // Area normalisation: each band's weights sum to about 2 / bin width
    // spread over its span, i.e. its triangle has unit area in hertz.
    double area = 0;
    for (int k = 0; k < 257; ++k) area += bank[40 * 257 + k] * 31.25;
    EXPECT_NEAR(area, 1.0, 0.05);
}

TEST(MelFeatureExtractor, FramesOnThePoolEqualFramesOnOneThread) {
    const Extractor extractor;
    const int threadsBefore = MLXCommon::tensorThreads();
    // Frame counts on either side of the blocks the pool is handed, and a
    // window's worth; the shortest also against the direct transform (over
    // more frames some faint band's float error passes its bound).
    for (std::size_t samples : {10080u, 10240u, 20640u, 160000u}) {
        // The four lengths give 64, 65, 130 and 1001 frames, by samples / 160 + 1.
        SCOPED_TRACE(samples);
        const std::vector<float> x = normalNoise(samples, 5);
        MLXCommon::configureTensorThreads(1);
        const auto one = extractor.melEnergies(x);
        MLXCommon::configureTensorThreads(8);
        const auto eight = extractor.melEnergies(x);
        EXPECT_EQ(eight.nFrames, one.nFrames);
        // Exact equality is meant: how the frames are divided among threads must not change the
        // arithmetic within a frame.
        EXPECT_EQ(eight.melSpec, one.melSpec);
        if (samples < 15000) expectRelativelyClose(eight.melSpec, naiveEnergies(x));
    }
    MLXCommon::configureTensorThreads(threadsBefore);
}

TEST(MelFeatureExtractor, ANonFinitePowerReachesEveryBand) {
    // Its product with a band's zero weights is NaN, as in a sum over every
    // bin; a frame beside it keeps finite energies.
    const Extractor extractor;
    std::vector<float> x = normalNoise(1600, 9);
    // Frame 0 is centred on this sample. The last of the 11 frames reaches back only to about
    // sample 1400, so the infinity cannot enter it.
    x[0] = std::numeric_limits<float>::infinity();
    const auto features = extractor.melEnergies(x);
    for (int m = 0; m < 80; ++m) EXPECT_TRUE(std::isnan(features.melSpec[m])) << m;
    const std::size_t last = features.melSpec.size() - 80;
    for (int m = 0; m < 80; ++m) EXPECT_TRUE(std::isfinite(features.melSpec[last + m])) << m;
}

TEST(MelFeatureExtractor, OneExtractorServesThreadsAtOnce) {
    const Extractor extractor;
    const std::vector<float> a = normalNoise(16000, 2), b = normalNoise(12000, 3);
    const auto expectedA = extractor.extractRaw(a).melSpec;
    const auto expectedB = extractor.extractRaw(b).melSpec;
    std::vector<std::vector<float>> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The results vector
        // already has its final size, so each thread writes to its own element and nothing is
        // reallocated.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                results[i] = extractor.extractRaw(i % 2 ? b : a).melSpec;
        });
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 ? expectedB : expectedA) << i;
}

}  // namespace
}  // namespace ZadidiRIR
