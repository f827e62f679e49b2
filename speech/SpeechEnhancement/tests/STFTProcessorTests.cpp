/*
 * Checks the STFT and the feature functions against slow reference arithmetic written out in the
 * tests. The caller owns all streaming state: forward() and inverse() each take a memory vector by
 * reference, and the two normalisers update state vectors in the same way. Each test therefore
 * starts from a known state, makes its calls in stream order and compares the state left behind as
 * well as the output. Seeded noise supplies the input, so a repeated seed gives identical samples.
 */
#include "SpeechEnhancement/STFTProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace SpeechEnhancement {
namespace {

// Hop is half of N, so neighbouring frames overlap by 480 samples; bins is N / 2 + 1, the
// non-redundant half of a real transform.
constexpr std::int64_t N = 960;
constexpr std::int64_t hop = 480;
constexpr std::int64_t bins = 481;

// Periodic sqrt-Hann: the squares at n and n + 480 sum to 1.
std::vector<float> analysisWindow() {
    std::vector<float> window(N);
    for (std::int64_t n = 0; n < N; ++n)
        window[n] =
            static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / N)));
    return window;
}

// The same count and seed reproduce the same samples, which the edge cases use to build an input
// and its expected memory separately.
std::vector<float> noise(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& sample : samples) sample = value(random);
    return samples;
}

// Memory and new audio are joined; each frame needs 960 samples and then drops 480 of them. Thus
// 480 + 480 gives one frame and keeps 480, while 480 + 200 gives none and keeps all 680.
TEST(STFTProcessor, FramesAndMemoryAtTheEdges) {
    const STFTProcessor stft(N, hop, analysisWindow());
    const std::vector<float> fresh(hop, 0.0f);
    const std::vector<float> block = noise(hop, 1);
    struct Case {
        const char* what;
        std::vector<float> memory;
        std::vector<float> audio;
        std::size_t frames;
        std::vector<float> memoryAfter;
    } cases[] = {
        {"one whole frame", fresh, block, 1, block},
        {"nothing new", block, {}, 0, block},
        {"no whole frame is kept whole", block,
         std::vector<float>(block.begin(), block.begin() + 200), 0,
         [&] {
             std::vector<float> joined = block;
             joined.insert(joined.end(), block.begin(), block.begin() + 200);
             return joined;
         }()},
        {"a frame and part of the next", fresh, noise(hop + 300, 2), 1,
         [&] {
             // 480 zeros plus 780 samples make 1260: one frame fits and drops just the zeros, so
             // the whole audio is left as memory. That exceeds one hop, so memory length is not
             // fixed.
             const auto audio = noise(hop + 300, 2);
             return std::vector<float>(audio.begin(), audio.end());
         }()},
    };
    for (Case& c : cases) {
        // forward() rewrites c.memory in place, which is why the loop takes its cases by non-const
        // reference.
        const auto spectrum = stft.forward(c.audio, c.memory);
        EXPECT_EQ(spectrum.real.size(), c.frames * bins) << c.what;
        EXPECT_EQ(spectrum.imag.size(), c.frames * bins) << c.what;
        EXPECT_EQ(c.memory, c.memoryAfter) << c.what;
    }

    std::vector<float> synthesis = block;
    // 480 values are one short of a 481-bin frame, so nothing is synthesised and the overlap
    // memory must stay as it was.
    EXPECT_TRUE(stft.inverse(std::vector<float>(bins - 1), std::vector<float>(bins - 1), synthesis)
                    .empty());
    EXPECT_EQ(synthesis, block);
}

TEST(STFTProcessor, ForwardMatchesANaiveDFT) {
    const auto window = analysisWindow();
    const STFTProcessor stft(N, hop, window);
    std::vector<float> memory(hop, 0.0f);
    const auto audio = noise(2 * hop, 3);
    const auto spectrum = stft.forward(audio, memory);
    ASSERT_EQ(spectrum.real.size(), 2u * bins);
    // The hop of zeros mirrors the starting memory, so frame t begins at t * hop in this buffer.
    std::vector<double> buffer(hop, 0.0);
    buffer.insert(buffer.end(), audio.begin(), audio.end());
    for (std::int64_t t = 0; t < 2; ++t) {
        for (std::int64_t k = 0; k < bins; ++k) {
            double re = 0, im = 0;
            for (std::int64_t n = 0; n < N; ++n) {
                const double x = buffer[t * hop + n] * window[n];
                // Reducing k * n modulo N in integers keeps the angle within one turn and its
                // rounding small: k = 480, n = 959 gives 460320 % 960 = 480, an angle of -pi.
                const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * n % N) / N;
                re += x * std::cos(angle);
                im += x * std::sin(angle);
            }
            // The forward transform carries the 1 / N scale, so the plain sum is divided here.
            EXPECT_NEAR(spectrum.real[t * bins + k], re / N, 1e-5) << t << " " << k;
            EXPECT_NEAR(spectrum.imag[t * bins + k], im / N, 1e-5) << t << " " << k;
        }
    }
}

TEST(STFTProcessor, ForwardThenInverseReturnsTheInputDelayed) {
    const STFTProcessor stft(N, hop, analysisWindow());
    const auto audio = noise(10 * hop, 4);
    std::vector<float> analysis(hop, 0.0f), synthesis(hop, 0.0f);
    const auto spectrum = stft.forward(audio, analysis);
    const auto output = stft.inverse(spectrum.real, spectrum.imag, synthesis);
    ASSERT_EQ(output.size(), audio.size());
    // The first hop of output is the first half of frame 0, which held the zero memory.
    for (std::size_t n = 0; n < static_cast<std::size_t>(hop); ++n)
        EXPECT_NEAR(output[n], 0.0f, 1e-5);
    // From here two frames overlap and their squared windows sum to 1, so output[480] is audio[0].
    for (std::size_t n = hop; n < output.size(); ++n)
        ASSERT_NEAR(output[n], audio[n - hop], 1e-5) << n;
}

TEST(STFTProcessor, StreamInAnyBlockSizesGivesTheFramesOfOneCall) {
    const STFTProcessor stft(N, hop, analysisWindow());
    const auto audio = noise(20 * hop + 123, 5);
    std::vector<float> whole(hop, 0.0f);
    // The input is 9723 samples; with the 480 zeros that makes 20 frames and leaves 603 samples in
    // memory.
    const auto expected = stft.forward(audio, whole);

    std::mt19937 random(6);
    std::uniform_int_distribution<std::size_t> length(0, 1500);
    std::vector<float> memory(hop, 0.0f), real, imag;
    for (std::size_t at = 0; at < audio.size();) {
        // A draw of 0 passes an empty block, which must change nothing, and the minimum trims the
        // last block to what is left.
        const std::size_t take = std::min(length(random), audio.size() - at);
        const auto part = stft.forward(std::span<const float>(audio).subspan(at, take), memory);
        real.insert(real.end(), part.real.begin(), part.real.end());
        imag.insert(imag.end(), part.imag.begin(), part.imag.end());
        at += take;
    }
    // Equality is exact, without a tolerance: block boundaries must not alter a single bit of any
    // frame.
    EXPECT_EQ(real, expected.real);
    EXPECT_EQ(imag, expected.imag);
    EXPECT_EQ(memory, whole);
}

// Zero power leaves just the 1e-10 floor inside the logarithm, and 10 * log10(1e-10) is -100.
TEST(ERBFeatures, SilenceIsMinus100) {
    const std::vector<float> zeros(2 * bins, 0.0f), erbFb(bins * 32, 1.0f);
    const auto features = computeERBFeatures(zeros, zeros, erbFb, bins, 32, 2);
    ASSERT_EQ(features.size(), 64u);
    for (float feature : features) EXPECT_FLOAT_EQ(feature, -100.0f);
}

TEST(ERBFeatures, FeaturesAndNormalisationsCarryTheirStateOverCalls) {
    // Calls of 2, 1 and 3 frames show that state passes between calls as well as between frames;
    // dfBins below freqBins shows that unit normalisation keeps the lowest bins alone.
    constexpr std::int64_t freqBins = 9, erbBands = 3, dfBins = 4, frames[] = {2, 1, 3};
    constexpr float alpha = 0.99f;
    const auto erbFb = noise(freqBins * erbBands, 7);
    std::vector<float> erbWeights(erbFb.size());
    // Absolute values keep each band power from going negative, where the logarithm would be
    // undefined.
    std::transform(erbFb.begin(), erbFb.end(), erbWeights.begin(),
                   [](float w) { return std::abs(w); });
    std::vector<float> meanState = {-60.0f, -70.0f, -80.0f}, unitState = {1e-3f, 2e-3f, 0, 4e-3f};
    std::vector<float> meanReference = meanState, unitReference = unitState;

    for (std::size_t call = 0; call < 3; ++call) {
        const std::int64_t numFrames = frames[call];
        const auto real = noise(numFrames * freqBins, 10 + call);
        const auto imag = noise(numFrames * freqBins, 20 + call);
        auto features = computeERBFeatures(real, imag, erbWeights, freqBins, erbBands, numFrames);
        // Copied before normalizeERBMean() overwrites the features in place.
        const auto raw = features;
        normalizeERBMean(features, erbBands, meanState, alpha);
        const auto unit = normalizeUnit(real, imag, freqBins, dfBins, unitState, alpha);
        ASSERT_EQ(features.size(), static_cast<std::size_t>(numFrames * erbBands));
        ASSERT_EQ(unit.real.size(), static_cast<std::size_t>(numFrames * dfBins));

        for (std::int64_t t = 0; t < numFrames; ++t) {
            for (std::int64_t b = 0; b < erbBands; ++b) {
                double band = 0;
                for (std::int64_t k = 0; k < freqBins; ++k) {
                    const double re = real[t * freqBins + k], im = imag[t * freqBins + k];
                    band += (re * re + im * im) * erbWeights[k * erbBands + b];
                }
                const double feature = 10.0 * std::log10(band + 1e-10);
                EXPECT_NEAR(raw[t * erbBands + b], feature, 1e-4);
                float& state = meanReference[b];
                const float x = raw[t * erbBands + b];
                // The state moves first and is subtracted afterwards. With x = -20 and a state of
                // -60 it becomes -59.6, and the feature is 39.6 / 40 = 0.99.
                state = (1 - alpha) * x + alpha * state;
                EXPECT_FLOAT_EQ(features[t * erbBands + b], (x - state) / 40);
            }
            for (std::int64_t k = 0; k < dfBins; ++k) {
                const float re = real[t * freqBins + k], im = imag[t * freqBins + k];
                float& state = unitReference[k];
                state = (1 - alpha) * std::sqrt(re * re + im * im) + alpha * state;
                // The floor keeps the divisor at 1e-5 or more, which matters for a state that
                // starts at 0.
                const float d = std::sqrt(std::max(state, 1e-10f));
                EXPECT_FLOAT_EQ(unit.real[t * dfBins + k], re / d);
                EXPECT_FLOAT_EQ(unit.imag[t * dfBins + k], im / d);
            }
        }
    }
    // The final states must match exactly, so the reference uses float arithmetic in the order
    // written above.
    EXPECT_EQ(meanState, meanReference);
    EXPECT_EQ(unitState, unitReference);
}

}  // namespace
}  // namespace SpeechEnhancement
