#pragma once
// The 128-band log-mel front end of the streaming diarizers: symmetric Hann
// window of nFFT samples zero-padded at the end to a 512-point real FFT,
// clamped reflection padding, power 4·|X|², Slaney mel bands, ln(x + 2^-24).
// Every frame is computed on its own, so a frame comes out bitwise the same
// in any slice of the signal that holds its samples.

#include "ZadidiRIR/SortformerConfig.h"

#include <cstdint>
#include <span>
#include <vector>

struct kiss_fftr_state;

namespace ZadidiRIR {

struct SortformerMelSpectrum {
    std::vector<float> melSpec;  // frame-major: frame t, band m at t * nMels + m
    std::int64_t nFrames = 0;
};

// One per diarizer or session: the FFT keeps scratch space, so an extractor
// is not used from two threads at once.
class SortformerMelExtractor {
  public:
    static constexpr std::int64_t paddedFFT = 512;
    static constexpr std::int64_t log2PaddedFFT = 9;
    static constexpr std::int64_t bins = paddedFFT / 2 + 1;

    // nFFT above 512 or below 2 stops the process.
    explicit SortformerMelExtractor(const SortformerConfig& config);
    ~SortformerMelExtractor();
    SortformerMelExtractor(const SortformerMelExtractor&) = delete;
    SortformerMelExtractor& operator=(const SortformerMelExtractor&) = delete;

    // Mono samples at sampleRate(); no samples give no frames. Frame t is
    // centred on sample t * hopLength.
    SortformerMelSpectrum extract(std::span<const float> samples);

    std::int64_t sampleRate() const { return sampleRate_; }
    std::int64_t nFFT() const { return nFFT_; }
    std::int64_t hopLength() const { return hopLength_; }
    std::int64_t nMels() const { return nMels_; }
    const std::vector<float>& window() const { return window_; }
    // nMels rows of 257 bin weights.
    const std::vector<float>& melFilterbank() const { return melFilterbank_; }

  private:
    void setupMelFilterbank();

    std::int64_t sampleRate_;
    std::int64_t nFFT_;
    std::int64_t hopLength_;
    std::int64_t nMels_;
    kiss_fftr_state* fftSetup_ = nullptr;
    std::vector<float> window_;
    std::vector<float> melFilterbank_;
    // Per band, the bins [first, last) whose weight is not zero; the product
    // skips only exact zeros, so it equals the full row product.
    std::vector<std::int64_t> bandFirst_;
    std::vector<std::int64_t> bandLast_;
};

}  // namespace ZadidiRIR
