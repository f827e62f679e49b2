#pragma once
// The 80-bin log-mel filterbank of the FireRed detector: 25 ms frames every
// 10 ms at 16 kHz, 16-bit scale, DC removal, pre-emphasis, a powered Hann
// window, a direct 257 x 512 transform and natural-log mel energies, all in
// single precision. No dither, energy or normalisation.

#include <cstdint>
#include <span>
#include <vector>

namespace ZadidiRIR {

class KaldiFbankExtractor {
  public:
    static constexpr std::int64_t sampleRate = 16000;
    static constexpr int frameLength = 400;
    static constexpr int frameShift = 160;
    static constexpr int nMels = 80;
    static constexpr int nFFT = 512;
    static constexpr int nBins = nFFT / 2 + 1;
    static constexpr float preemphCoeff = 0.97f;
    // The logarithm given to an energy at or below the float epsilon.
    static constexpr float logFloor = -15.942385f;

    KaldiFbankExtractor();

    // 80 values per frame, frame after frame; fewer than 400 samples give
    // none, else 1 + (n - 400) / 160 frames.
    std::vector<float> extract(std::span<const float> samples) const;

    const std::vector<float>& window() const { return window_; }
    // [80][257], row-major by filter.
    const std::vector<float>& melFilterbank() const { return melFilterbank_; }

  private:
    std::vector<float> window_;
    std::vector<float> dftCos_, dftSin_;  // [257][512]
    std::vector<float> melFilterbank_;
};

// Triangles linear in hertz between corners evenly spaced on the mel scale
// 1127 ln(1 + f / 700), from 20 Hz to half the sample rate.
std::vector<float> buildMelFilterbank(int nMels, int nBins, std::int64_t sampleRate, int nFFT);

}  // namespace ZadidiRIR
