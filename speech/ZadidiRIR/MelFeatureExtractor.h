#pragma once
// The input features of the speaker-embedding networks: 80 log-mel energies
// every 10 ms of 16 kHz audio (pre-emphasis, centred 25 ms frames, Hamming
// window, 512-point FFT, HTK mel bands with area normalisation, a log
// floor, per-utterance mean removal). One extractor may serve several
// threads at once.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ZadidiRIR {

class MelFeatureExtractor {
  public:
    static constexpr std::int64_t sampleRate = 16000;
    static constexpr int nFFT = 400;  // frame and window length
    static constexpr int hopLength = 160;
    static constexpr int nMels = 80;
    static constexpr float preEmphasis = 0.97f;
    static constexpr int paddedFFT = 512;
    static constexpr int nBins = paddedFFT / 2 + 1;

    struct Features {
        std::vector<float> melSpec;  // nFrames x 80, frame after frame
        std::int64_t nFrames = 0;
    };

    MelFeatureExtractor();

    // floor(n / 160) + 1 frames of mean-normalised log energies; no samples
    // give no frames.
    Features extractRaw(std::span<const float> samples) const;
    // The same frames' mel energies, clipped to [1e-10, FLT_MAX], before the
    // logarithm and the mean removal.
    Features melEnergies(std::span<const float> samples) const;

    const std::vector<float>& window() const { return window_; }
    // [80][257], one row per band.
    const std::vector<float>& melFilterbank() const { return melFilterbank_; }

  private:
    std::vector<float> window_;
    std::vector<float> melFilterbank_;
    // Each band's bins of non-zero weight, [first, end).
    std::vector<std::pair<int, int>> bandBins_;
};

}  // namespace ZadidiRIR
