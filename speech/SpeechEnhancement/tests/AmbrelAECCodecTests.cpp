/*
 * Compares the codec with a slow double-precision model that sums its transforms term by term, and
 * checks window length, silence and a full round trip. ReferenceCodec does the same streaming as
 * the codec, 256 new samples per 512-point block, and expectClose measures the difference. Codec
 * and model both carry state between calls, so each must be given the same frames in the same
 * order.
 */
#include "AmbrelCancellerFolder.h"
#include "EchoScene.h"
#include "SpeechEnhancement/AmbrelAECCodec.h"
#include "SpeechEnhancement/AmbrelEchoCancellationError.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using SpeechEnhancement::AmbrelAECCodec;
using SpeechEnhancement::AmbrelEchoCancellationError;
using Complex = std::complex<double>;

using SpeechEnhancement::testing::sqrtHann;

// The codec's formulas in double precision, one frame at a time.
struct ReferenceCodec {
    // Only the window is given at construction; history and overlap start as silence. One object
    // models one stream.
    std::vector<double> window, history = std::vector<double>(256, 0.0),
                                overlap = std::vector<double>(512, 0.0);

    std::vector<double> analyze(const std::vector<float>& frame) {
        std::vector<double> x(512);
        // The block is the previous frame followed by the new one, so the history may be replaced
        // only after this loop.
        for (std::size_t n = 0; n < 512; ++n)
            x[n] = window[n] * (n < 256 ? history[n] : frame[n - 256]);
        history.assign(frame.begin(), frame.end());
        std::vector<double> spectrum(512);
        // Bin 0 is dropped, so bin k sits at k - 1 with its imaginary part 256 further on: bin 1
        // at 0 and 256, bin 256 at 255 and 511.
        for (std::size_t k = 1; k <= 256; ++k) {
            Complex sum = 0;
            for (std::size_t n = 0; n < 512; ++n)
                sum += x[n] * std::polar(1.0, -2 * std::numbers::pi * double((k * n) % 512) / 512);
            spectrum[k - 1] = sum.real();
            spectrum[256 + k - 1] = sum.imag();
        }
        return spectrum;
    }

    std::vector<double> synthesize(const std::vector<float>& spectrum) {
        std::vector<Complex> full(512, 0.0);
        // Mirroring each bin as its conjugate makes the inverse transform real. full[0] stays zero
        // because analysis drops that bin.
        for (std::size_t k = 1; k < 256; ++k) {
            full[k] = Complex(spectrum[k - 1], spectrum[256 + k - 1]);
            full[512 - k] = std::conj(full[k]);
        }
        // Bin 256 is its own mirror image, so the loop above leaves it out. It enters doubled, and
        // its imaginary part at index 511 is not used.
        full[256] = 2.0 * spectrum[255];
        for (std::size_t n = 0; n < 512; ++n) {
            Complex sum = 0;
            for (std::size_t k = 0; k < 512; ++k)
                sum +=
                    full[k] * std::polar(1.0, 2 * std::numbers::pi * double((k * n) % 512) / 512);
            overlap[n] += sum.real() / 512 * window[n];
        }
        // The first half has now received both blocks that cover it and is finished. It must be
        // copied out before the second half moves into its place.
        std::vector<double> out(overlap.begin(), overlap.begin() + 256);
        std::copy(overlap.begin() + 256, overlap.end(), overlap.begin());
        std::fill(overlap.begin() + 256, overlap.end(), 0.0);
        return out;
    }
};

// Within 1e-5 of the reference's scale (at least 1).
void expectClose(const std::vector<float>& actual, const std::vector<double>& expected,
                 const std::string& what) {
    // Stops this helper before the loop could index past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // Small signals get an absolute limit of 1e-5, larger ones a relative one: a peak of 40 allows
    // 4e-4.
    double scale = 1, worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        scale = std::max(scale, std::abs(expected[i]));
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
    }
    EXPECT_LT(worst, 1e-5 * scale) << what;
}

TEST(AmbrelAECCodec, RefusesAWindowOfAnotherLength) {
    const auto error = platform::testing::errorOf<AmbrelEchoCancellationError>(
        [] { AmbrelAECCodec codec(std::vector<float>(511, 1.0f)); },
        AmbrelEchoCancellationError::frontendProcessingFailed());
    // The error must carry the array's name, the length needed and the length given.
    EXPECT_EQ(error,
              AmbrelEchoCancellationError::invalidFrontendArray("analysis_window", 512, 511));
}

// Exact comparison is fine here, since -0.0f also equals 0.0f.
TEST(AmbrelAECCodec, ZerosStayZeros) {
    AmbrelAECCodec codec(sqrtHann());
    const std::vector<float> zeros(256, 0.0f);
    EXPECT_EQ(codec.analyzeMicrophone(zeros), std::vector<float>(512, 0.0f));
    EXPECT_EQ(codec.analyzeReference(zeros), std::vector<float>(512, 0.0f));
    EXPECT_EQ(codec.synthesize(std::vector<float>(512, 0.0f)), zeros);
    EXPECT_EQ(codec.overlap(), std::vector<float>(512, 0.0f));
}

TEST(AmbrelAECCodec, MatchesADoublePrecisionReference) {
    // A noise window has no symmetry, so a reversed or shifted window index would show up.
    const std::vector<float> window = AmbrelAECFrontend::testing::seededNoise(512, 21, 1.0f);
    std::vector<float> alternation(256), constant(256, 0.75f);
    for (std::size_t n = 0; n < 256; ++n) alternation[n] = n % 2 == 0 ? 1.0f : -1.0f;
    const std::vector<std::vector<float>> frames = {
        AmbrelAECFrontend::testing::seededNoise(256, 22), constant, alternation,
        AmbrelAECFrontend::testing::seededNoise(256, 23)};
    AmbrelAECCodec codec(window);
    ReferenceCodec reference{std::vector<double>(window.begin(), window.end())};
    ReferenceCodec referenceStream{std::vector<double>(window.begin(), window.end())};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::vector<float> spectrum = codec.analyzeMicrophone(frames[f]);
        expectClose(spectrum, reference.analyze(frames[f]), "analysis " + std::to_string(f));
        // The reference stream keeps its own history.
        const std::vector<float>& other = frames[frames.size() - 1 - f];
        // The frames go in backwards here, frames[3] at f = 0, so the two streams get different
        // input at every step and a shared history would show.
        expectClose(codec.analyzeReference(other), referenceStream.analyze(other),
                    "reference analysis " + std::to_string(f));
        // Both sides start from the codec's own float spectrum, which keeps analysis rounding out
        // of the synthesis comparison.
        expectClose(codec.synthesize(spectrum), reference.synthesize(spectrum),
                    "synthesis " + std::to_string(f));
    }
}

TEST(AmbrelAECCodec, SqrtHannRoundTripDelaysByOneFrame) {
    // The window is applied in analysis and again in synthesis, so the input comes back only if
    // the squares of window values 256 apart add up to one.
    AmbrelAECCodec codec(sqrtHann());
    // Bin 64.3 of 512: well inside the band, away from DC and Nyquist.
    std::vector<float> tone(256 * 12);
    // The tone makes 32.15 cycles per frame, so its phase differs from one frame to the next.
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 64.3 * n / 512));
    std::vector<float> out;
    for (std::size_t f = 0; f < 12; ++f) {
        const std::vector<float> frame(tone.begin() + f * 256, tone.begin() + (f + 1) * 256);
        // Each call returns the block half that began with the previous frame, hence the offset of
        // 256 below: out[768] is held against tone[512].
        const std::vector<float> back = codec.synthesize(codec.analyzeMicrophone(frame));
        out.insert(out.end(), back.begin(), back.end());
    }
    // The tone's start has a broad spectrum (DC dropped, Nyquist doubled):
    // compare from the third frame on.
    for (std::size_t n = 768; n < out.size(); ++n) ASSERT_NEAR(out[n], tone[n - 256], 1e-3) << n;
}

}  // namespace
