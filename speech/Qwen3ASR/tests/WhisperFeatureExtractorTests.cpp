/*
 * Checks the log-mel features computed from audio samples against a slow double precision
 * reference and against values worked out by hand. referenceFeatures follows the same steps as the
 * extractor: reflect padding, window, power spectrum, mel bands, logarithm and scaling. Other
 * tests fix the frame count for each length, the results for silence and for a pure tone, the
 * agreement of the raw and tensor forms, and the cap on long audio.
 */
#include "Log/Log.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <random>
#include <vector>

namespace Qwen3ASR {
namespace {

// The front end's recipe in double precision with a naive DFT, written from
// the formulas rather than from the implementation.
std::vector<std::vector<double>> referenceFeatures(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<double> window(400);
    // Dividing by 400 and not 399 gives the periodic form of the Hann window.
    for (int i = 0; i < 400; ++i) window[i] = 0.5 * (1 - std::cos(2 * M_PI * i / 400.0));
    auto melToHz = [](double m) {
        // Linear below 15 mel and logarithmic above; both branches give 1000 Hz at 15, so the
        // scale has no jump.
        return m < 15 ? m * 200.0 / 3.0 : 1000.0 * std::exp((m - 15) * std::log(6.4) / 27.0);
    };
    std::vector<double> h(130);
    // Band m uses edges m, m + 1 and m + 2, so 128 bands need 130 edges. The last edge comes out
    // at about 8000 Hz, half the sample rate.
    for (int i = 0; i < 130; ++i) h[i] = melToHz(i * 45.24564 / 129.0);
    std::vector<std::vector<double>> weights(128, std::vector<double>(257));
    for (int m = 0; m < 128; ++m) {
        for (int k = 0; k < 257; ++k) {
            const double b = k * 16000.0 / 512.0;
            const double w = std::max(0.0, std::min((b - h[m]) / (h[m + 1] - h[m]),
                                                    (h[m + 2] - b) / (h[m + 2] - h[m + 1])));
            // Scales each triangle to unit area, so wide high bands do not outweigh narrow low
            // ones.
            weights[m][k] = w * 2.0 / (h[m + 2] - h[m]);
        }
    }
    auto sample = [&](int i) -> double {  // index into the reflect-padded signal
        // Mirrors without repeating the end sample: index 199 gives x[1], and 200 gives x[0]. With
        // n = 200, index 0 would ask for x[200] and is held at x[199].
        if (i < 200) return x[std::max(0, std::min(n - 1, 200 - i))];
        if (i < n + 200) return x[i - 200];
        return x[std::max(0, n - 2 - (i - n - 200))];
    };
    const int frames = 1 + n / 160;
    std::vector<std::vector<double>> logMel(frames, std::vector<double>(128));
    double largest = -1e300;
    for (int t = 0; t < frames; ++t) {
        std::vector<double> power(257);
        for (int k = 0; k < 257; ++k) {
            double re = 0, im = 0;
            for (int j = 0; j < 400; ++j) {
                const double v = sample(160 * t + j) * window[j];
                // Only 400 samples are summed, but the period is 512, which equals padding the
                // window with zeros to 512.
                re += v * std::cos(2 * M_PI * j * k / 512.0);
                im -= v * std::sin(2 * M_PI * j * k / 512.0);
            }
            power[k] = 4 * (re * re + im * im);
        }
        for (int m = 0; m < 128; ++m) {
            double e = 0;
            for (int k = 0; k < 257; ++k) e += power[k] * weights[m][k];
            // The lower bound keeps the logarithm finite when a band has no energy.
            logMel[t][m] = std::log10(std::max(e, 1e-10));
            largest = std::max(largest, logMel[t][m]);
        }
    }
    // The last frame is dropped only after it has counted towards the maximum, so it can still
    // raise the floor of the frames that stay.
    logMel.pop_back();
    for (auto& frame : logMel) {
        for (double& v : frame) v = (std::max(v, largest - 8) + 4) / 4;
    }
    return logMel;
}

std::vector<float> noisyTone(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = 0.5f * std::sin(2 * M_PI * 440 * i / 16000.0) + noise(random);
    return x;
}

TEST(WhisperFeatureExtractor, MatchesADoublePrecisionNaiveDFT) {
    WhisperFeatureExtractor extractor;
    // Short inputs lean on the reflect rules at both ends; 200 holds the head
    // index at n - 1.
    for (int n : {160, 199, 200, 201, 399, 400, 561, 3200}) {
        SCOPED_TRACE(n);
        const std::vector<float> x = noisyTone(n, static_cast<unsigned>(n));
        const MelFeatures features = extractor.extractFeaturesRaw(x);
        const auto expected = referenceFeatures(x);
        ASSERT_EQ(features.melBins, 128);
        ASSERT_EQ(features.timeFrames, static_cast<std::int64_t>(expected.size()));
        double worst = 0;
        for (std::size_t t = 0; t < expected.size(); ++t) {
            for (int m = 0; m < 128; ++m) {
                const double e = expected[t][m];
                // The extractor stores band after band, while the reference is indexed by frame
                // first.
                const double a = features.data[m * features.timeFrames + t];
                // Relative error for values above 1 and absolute below, so values near zero do not
                // inflate it.
                worst = std::max(worst, std::abs(a - e) / std::max(1.0, std::abs(e)));
            }
        }
        EXPECT_LT(worst, 1e-4);
    }
}

TEST(WhisperFeatureExtractor, FrameCountFollowsTheLength) {
    WhisperFeatureExtractor extractor;
    // The count is the length divided by 160, rounded down: 559 and 560 both give 3, and anything
    // under 160 gives none.
    const std::pair<int, std::int64_t> cases[] = {
        {0, 0},   {1, 0},   {159, 0}, {160, 1}, {199, 1},     {200, 1},       {201, 1},
        {399, 2}, {400, 2}, {559, 3}, {560, 3}, {16000, 100}, {480000, 3000},
    };
    for (const auto& [n, frames] : cases) {
        SCOPED_TRACE(n);
        const std::vector<float> x(n, 0.25f);
        const MelFeatures raw = extractor.extractFeaturesRaw(x);
        EXPECT_EQ(raw.timeFrames, frames);
        EXPECT_EQ(raw.data.size(), static_cast<std::size_t>(frames * 128));
        const at::Tensor tensor = extractor.extractFeatures(x);
        // With no frames the tensor keeps its two dimensions, as 128 by 0.
        EXPECT_EQ(tensor.sizes(), (std::vector<std::int64_t>{128, frames}));
        EXPECT_EQ(tensor.scalar_type(), at::kFloat);
    }
}

TEST(WhisperFeatureExtractor, SilenceAndATone) {
    WhisperFeatureExtractor extractor;
    const MelFeatures silence = extractor.extractFeaturesRaw(std::vector<float>(16000, 0.0f));
    ASSERT_EQ(silence.timeFrames, 100);
    // Zero energy is raised to 1e-10, whose logarithm is -10, and (-10 + 4) / 4 = -1.5.
    for (float v : silence.data) ASSERT_EQ(v, -1.5f);

    // A tone at the peak frequency of band 100 is loudest in band 100 (up
    // there a band spans several FFT bins).
    const double peakHz = 1000.0 * std::exp((101 * 45.24564 / 129.0 - 15) * std::log(6.4) / 27.0);
    // Edge 101 is used above because band 100 starts at edge 100 and peaks at the next one.
    std::vector<float> tone(16000);
    for (int i = 0; i < 16000; ++i) tone[i] = 0.5f * std::sin(2 * M_PI * peakHz * i / 16000.0);
    const MelFeatures features = extractor.extractFeaturesRaw(tone);
    // Stays away from both ends, where the mirrored samples break the phase of the tone.
    for (std::int64_t t = 5; t < 95; t += 10) {
        int loudest = 0;
        for (int m = 1; m < 128; ++m) {
            if (features.data[m * 100 + t] > features.data[loudest * 100 + t]) loudest = m;
        }
        EXPECT_EQ(loudest, 100) << "frame " << t;
    }
    // Every value lies within 8 decades of the maximum: a range of 2.
    const auto [low, high] = std::minmax_element(features.data.begin(), features.data.end());
    EXPECT_LE(*high - *low, 2.0f + 1e-6f);
}

TEST(WhisperFeatureExtractor, RawAndTensorFormsAgreeAndOtherRatesAreResampled) {
    WhisperFeatureExtractor extractor;
    const std::vector<float> x = noisyTone(4321, 7);
    const MelFeatures raw = extractor.extractFeaturesRaw(x);
    const at::Tensor tensor = extractor.extractFeatures(x);
    ASSERT_EQ(tensor.size(1), raw.timeFrames);
    // from_blob neither copies nor owns the data, so raw has to outlive this tensor.
    const at::Tensor fromRaw =
        at::from_blob(const_cast<float*>(raw.data.data()), {128, raw.timeFrames}, at::kFloat);
    EXPECT_TRUE(tensor.equal(fromRaw));
    EXPECT_TRUE(extractor.process(x, 16000).equal(tensor));
    EXPECT_EQ(extractor.processRaw(x, 16000).data, raw.data);

    const std::vector<float> second48k = noisyTone(48000, 9);
    // One second at 48 kHz becomes about 16000 samples, hence 100 frames; the tolerance allows for
    // a resampled length that is slightly off.
    EXPECT_NEAR(extractor.process(second48k, 48000).size(1), 100, 1);
    EXPECT_NEAR(extractor.processRaw(second48k, 48000).timeFrames, 100, 1);
}

TEST(WhisperFeatureExtractor, AudioPastTheCapOnlyFeedsTheMaximum) {
    std::vector<platform::LogRecord> records;
    std::mutex lock;
    // The sink refers to local variables, so it must be removed before they go out of scope. The
    // lock covers records that arrive from other threads.
    platform::setLogSink([&](const platform::LogRecord& record) {
        std::lock_guard guard(lock);
        records.push_back(record);
    });
    WhisperFeatureExtractor extractor;
    // Silence up to the cap, then half a second of tone that is cut away.
    const std::size_t capSamples = 120000 * 160;
    std::vector<float> x(capSamples + 8000, 0.0f);
    // Starting 400 samples past the cap keeps the tone out of the kept frames: the last of them
    // reaches only 40 samples beyond it.
    for (std::size_t i = capSamples + 400; i < x.size(); ++i) {
        x[i] = 0.5f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    }
    const MelFeatures features = extractor.extractFeaturesRaw(x);
    platform::setLogSink(nullptr);
    ASSERT_EQ(features.timeFrames, WhisperFeatureExtractor::maxFrames);
    // The silent frames sit at the floor below the tone's maximum, not at -1.5.
    const float floor = features.data[0];
    // Silence is lifted to 8 below the largest logarithm L, which gives (L - 4) / 4; this exceeds
    // -1 once L is above 0.
    EXPECT_GT(floor, -1.0f);
    for (std::size_t i = 0; i < features.data.size(); i += 997) ASSERT_EQ(features.data[i], floor);
    std::size_t errors = 0;
    for (const auto& record : records) errors += record.level == platform::LogLevel::error;
    // Cutting the audio is reported once for the whole call, not once per lost frame.
    EXPECT_EQ(errors, 1u);
}

}  // namespace
}  // namespace Qwen3ASR
