// The streaming denoiser on the real DeepFilterNet3 network, loaded from a
// test-written folder with weights whose output is known: the stream must
// come out scaled by the network's gain, within the resamplers' error.

#include "OrvoSpeech/DeepFilterNetDenoiser.h"

#include "DeepFilterNet3Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace OrvoSpeech {
namespace {

// Three tones inside the resamplers' flat band (up to 4 kHz) under a slow
// swell.
std::vector<float> tones(std::size_t count) {
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        const double phase = 2 * std::numbers::pi * t;
        x[i] =
            static_cast<float>((0.25 * std::sin(220 * phase) + 0.15 * std::sin(1330 * phase + 0.3) +
                                0.1 * std::sin(3170 * phase + 1.1)) *
                               (0.6 + 0.4 * std::sin(0.7 * phase)));
    }
    return x;
}

// Gives the 48 kHz audio back: what the stream is with the resamplers alone.
class PassThrough final : public AudioCommon::SpeechEnhancementModel {
  public:
    std::int64_t inputSampleRate() const override { return 48000; }
    std::vector<float> enhance(std::span<const float> audio, std::int64_t) override {
        return {audio.begin(), audio.end()};
    }
};

// The whole stream in pieces of random sizes, then the flush.
std::vector<float> denoise(DeepFilterNetDenoiser& denoiser, const std::vector<float>& audio) {
    std::mt19937 random(5);
    std::vector<float> out;
    for (std::size_t at = 0; at < audio.size();) {
        const std::size_t n = std::min<std::size_t>(
            std::uniform_int_distribution<std::size_t>(1, 9000)(random), audio.size() - at);
        const std::vector<float> ready = denoiser.process(std::span(audio).subspan(at, n));
        out.insert(out.end(), ready.begin(), ready.end());
        at += n;
    }
    const std::vector<float> rest = denoiser.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST(DeepFilterNetDenoiser, OnTheNetworkTheStreamComesOutScaledByItsGain) {
    // Three whole blocks and a short last one, each with its context and
    // look-ahead, cross-faded into the next.
    const std::vector<float> audio = tones(3 * 16000 + 5000);
    DeepFilterNetDenoiser resampledOnly(std::make_shared<PassThrough>(), {});
    const std::vector<float> resampled = denoise(resampledOnly, audio);
    ASSERT_EQ(resampled.size(), audio.size());

    for (const double gain : {1.0, 0.5}) {
        SCOPED_TRACE(gain);
        const SpeechEnhancement::testing::MLXFolder model(
            SpeechEnhancement::testing::uniformGainWeights(gain));
        DeepFilterNetDenoiser denoiser(SpeechEnhancement::testing::loadMLX(model.folder.path()),
                                       {});
        const std::vector<float> out = denoise(denoiser, audio);
        ASSERT_EQ(out.size(), audio.size());
        // Against the same stream with the resamplers alone the network's
        // own rounding is all that is left; against the input, the
        // resamplers' ripple too, except near the ends of the stream where
        // their filters meet the silence outside it.
        constexpr std::size_t edge = 64;
        double network = 0, overall = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            network = std::max(network, std::abs(out[i] - gain * resampled[i]));
            if (i >= edge && i + edge < out.size())
                overall = std::max(overall, std::abs(out[i] - gain * audio[i]));
        }
        EXPECT_LT(network, 1e-5);
        EXPECT_LT(overall, 2e-4);
    }
}

}  // namespace
}  // namespace OrvoSpeech
