#include "MLXCommon/SlaneyMel.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MLXCommon {
namespace {

SlaneyMelConfig whisperLike(int nMels = 128, bool centerPad = true) {
    return SlaneyMelConfig{16000,   400,  160,   400,    nMels,     0.0f,
                           8000.0f, 2.0f, false, 1e-10f, centerPad, true};
}

std::vector<float> tone(double hz, int count, int rate = 16000) {
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    return samples;
}

TEST(SlaneyMel, FramesAndShapes) {
    std::vector<float> second = tone(440, 16000);
    EXPECT_EQ(SlaneyMel::melSpec(second, whisperLike()).sizes(),
              (std::vector<std::int64_t>{101, 128}));
    EXPECT_EQ(SlaneyMel::melSpec(second, whisperLike(128, false)).size(0), 98);
    EXPECT_EQ(SlaneyMel::reflectPad({1, 2, 3, 4, 5}, 2),
              (std::vector<float>{3, 2, 1, 2, 3, 4, 5, 4, 3}));
}

TEST(SlaneyMel, Windows) {
    SlaneyMelConfig config = whisperLike();
    config.nFft = 4;
    config.win = 4;
    std::vector<float> periodic = SlaneyMel::window(config);
    const float p[4] = {0, 0.5f, 1, 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(periodic[i], p[i], 1e-6);
    config.periodicHann = false;
    std::vector<float> symmetric = SlaneyMel::window(config);
    const float s[4] = {0, 0.75f, 0.75f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(symmetric[i], s[i], 1e-6);
    SlaneyMelConfig shorter = whisperLike();
    shorter.win = 320;
    std::vector<float> w = SlaneyMel::window(shorter);
    EXPECT_GT(w[160], 0.99f);
    for (int i = 320; i < 400; ++i) EXPECT_EQ(w[i], 0.0f);
}

TEST(SlaneyMel, FilterbankHasUnitAreaBandsOnTheSlaneyScale) {
    SlaneyMelConfig config = whisperLike(40);
    std::vector<float> bank = SlaneyMel::filterbank(config);
    const int bins = 201;
    const double spacing = 16000.0 / 400;
    // Slaney normalisation makes each triangle's area in Hz one; bands much
    // wider than the bin spacing come out close to that when summed.
    for (int j = 20; j < 40; ++j) {
        double area = 0;
        for (int k = 0; k < bins; ++k) area += bank[j * bins + k] * spacing;
        EXPECT_NEAR(area, 1.0, 0.05) << "band " << j;
    }
    // Each band's peak sits at its centre frequency: increasing centres.
    int lastPeak = -1;
    for (int j = 0; j < 40; ++j) {
        int peak = 0;
        for (int k = 1; k < bins; ++k) {
            if (bank[j * bins + k] > bank[j * bins + peak]) peak = k;
        }
        EXPECT_GE(peak, lastPeak);
        lastPeak = peak;
    }
    // Many narrow bands at low frequencies: some fall between two bins.
    SlaneyMelConfig dense = whisperLike(400);
    dense.logMel = true;
    at::Tensor mel = SlaneyMel::melSpec(tone(1000, 4000), dense);
    std::vector<float> denseBank = SlaneyMel::filterbank(dense);
    bool foundEmpty = false;
    for (int j = 0; j < 400 && !foundEmpty; ++j) {
        bool empty = true;
        for (int k = 0; k < bins; ++k) empty = empty && denseBank[j * bins + k] == 0.0f;
        if (empty) {
            foundEmpty = true;
            EXPECT_NEAR(mel.select(1, j).max().item<float>(), std::log(1e-10f), 1e-3);
        }
    }
    EXPECT_TRUE(foundEmpty);
}

// The Slaney scale, written out in double precision: linear at 200/3 Hz per
// mel up to 1 kHz, then logarithmic with 27 mels per factor 6.4.
double slaneyMel(double hz) {
    const double step = std::log(6.4) / 27;
    return hz < 1000 ? hz / (200.0 / 3) : 15 + std::log(hz / 1000) / step;
}

double slaneyHz(double mel) {
    const double step = std::log(6.4) / 27;
    return mel < 15 ? mel * 200.0 / 3 : 1000 * std::exp((mel - 15) * step);
}

TEST(SlaneyMel, FilterbankFollowsTheSlaneyScaleAndNormalisation) {
    const SlaneyMelConfig config = whisperLike(40);
    const std::vector<float> bank = SlaneyMel::filterbank(config);
    const int bins = 201;
    // Band edges worked out by hand for 40 bands over 0 to 8 kHz.
    EXPECT_NEAR(slaneyMel(8000), 45.24564, 1e-5);
    EXPECT_NEAR(slaneyHz(45.24564 / 41), 73.570, 1e-3);
    EXPECT_NEAR(slaneyHz(45.24564 * 20 / 41), 1626.039, 1e-2);
    EXPECT_NEAR(slaneyHz(45.24564 * 22 / 41), 1892.482, 1e-2);
    // Band 20 spans 1626 to 1892 Hz: bins 41 (1640 Hz) to 47 (1880 Hz).
    for (int k = 38; k <= 50; ++k) {
        EXPECT_EQ(bank[20 * bins + k] > 0, k >= 41 && k <= 47) << k;
    }
    // Every weight against the triangles of the scale above, each scaled
    // to an area of one in Hz.
    const double top = slaneyMel(8000);
    std::vector<double> edges(42);
    for (int j = 0; j < 42; ++j) edges[j] = slaneyHz(top * j / 41);
    for (int j = 0; j < 40; ++j) {
        const double l = edges[j], c = edges[j + 1], u = edges[j + 2];
        for (int k = 0; k < bins; ++k) {
            const double f = 40.0 * k;
            double w = 0;
            if (f > l && f < u) w = (f <= c ? (f - l) / (c - l) : (u - f) / (u - c)) * 2 / (u - l);
            ASSERT_NEAR(bank[j * bins + k], w, 1e-4 * 2 / (u - l)) << "band " << j << " bin " << k;
        }
    }
}

TEST(SlaneyMel, AToneLightsItsOwnBand) {
    SlaneyMelConfig config = whisperLike(80);
    at::Tensor mel = SlaneyMel::melSpec(tone(1000, 16000), config);
    int strongest = mel.mean(0).argmax().item<int>();
    std::vector<float> bank = SlaneyMel::filterbank(config);
    // The band whose triangle weighs the 1 kHz bin (bin 25) most.
    int expected = 0;
    for (int j = 1; j < 80; ++j) {
        if (bank[j * 201 + 25] > bank[expected * 201 + 25]) expected = j;
    }
    EXPECT_EQ(strongest, expected);

    SlaneyMelConfig magnitude = config;
    magnitude.power = 1.0f;
    at::Tensor m1 = SlaneyMel::melSpec(tone(1000, 1600), magnitude);
    at::Tensor m2 = SlaneyMel::melSpec(tone(1000, 1600), config);
    EXPECT_FALSE(testing::allClose(m1, m2, 1e-3));
    SlaneyMelConfig logged = config;
    logged.logMel = true;
    EXPECT_TRUE(testing::allClose(SlaneyMel::melSpec(tone(1000, 1600), logged),
                                  at::log(at::clamp_min(m2, 1e-10f)), 1e-4));
}

}  // namespace
}  // namespace MLXCommon
