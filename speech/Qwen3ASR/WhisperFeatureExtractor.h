#pragma once
// The 128-bin log-mel front end shared by the recognizer and the aligners:
// 400-sample Hann frames every 160 samples, a 512-point FFT, a Slaney
// filterbank, log10 with 8 decades of range and (v + 4) / 4 rescaling. The
// frame count follows the audio length up to 120000 frames.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace at {
class Tensor;
}

namespace Qwen3ASR {

// Mel-major: band m of frame t is data[m * timeFrames + t].
struct MelFeatures {
    std::vector<float> data;
    std::int64_t melBins = 128;
    std::int64_t timeFrames = 0;
};

class WhisperFeatureExtractor {
  public:
    static constexpr std::int64_t maxFrames = 120000;

    WhisperFeatureExtractor();
    WhisperFeatureExtractor(const WhisperFeatureExtractor&) = delete;
    WhisperFeatureExtractor& operator=(const WhisperFeatureExtractor&) = delete;

    std::int64_t sampleRate() const { return 16000; }
    std::int64_t nFFT() const { return 400; }
    std::int64_t hopLength() const { return 160; }
    std::int64_t nMels() const { return 128; }
    std::int64_t chunkLength() const { return 30; }
    const std::vector<float>& hannWindow() const { return hannWindow_; }
    // 128 rows of 257 FFT-bin weights.
    const std::vector<float>& melFilterbank() const { return melFilterbank_; }

    // 16 kHz samples to a float32 [128, T] tensor, T = floor(n / 160) (at most
    // maxFrames); fewer than 160 samples give [128, 0].
    at::Tensor extractFeatures(std::span<const float> samples) const;
    // Audio at another rate is resampled to 16 kHz first.
    at::Tensor process(std::span<const float> samples, std::int64_t sampleRate) const;
    MelFeatures extractFeaturesRaw(std::span<const float> samples) const;
    MelFeatures processRaw(std::span<const float> samples, std::int64_t sampleRate) const;

  private:
    std::vector<float> hannWindow_;
    std::vector<float> melFilterbank_;
    // The bins where each band's weights are not zero: [first, last).
    std::vector<std::pair<int, int>> bandBins_;
};

}  // namespace Qwen3ASR
