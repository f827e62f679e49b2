#pragma once
// Short-time spectra of mono samples and back: windowed complex DFTs of
// fftSize points every hopSize samples, frame-major flat arrays of the
// fftSize / 2 + 1 kept bins (frame t, bin k at t * freqBins + k).

#include <cstdint>
#include <span>
#include <vector>

namespace SpeechEnhancement {

class STFTProcessor {
  public:
    struct Spectrum {
        std::vector<float> real;
        std::vector<float> imag;
    };

    // The window (fftSize values) is applied on both sides. Needs
    // fftSize >= 2 and 1 <= hopSize <= fftSize; a transform plan that cannot
    // be made stops the process.
    STFTProcessor(std::int64_t fftSize, std::int64_t hopSize, std::vector<float> window);
    ~STFTProcessor();
    STFTProcessor(const STFTProcessor&) = delete;
    STFTProcessor& operator=(const STFTProcessor&) = delete;

    std::int64_t fftSize() const { return fftSize_; }
    std::int64_t hopSize() const { return hopSize_; }
    std::int64_t freqBins() const { return freqBins_; }

    // Analyses `audio` after the samples held in `analysisMem` (fftSize -
    // hopSize zeros at a fresh start). The memory keeps every sample from
    // the first frame start not yet used, so blocks of any length continue
    // one regular frame grid and no sample is lost.
    Spectrum forward(std::span<const float> audio, std::vector<float>& analysisMem) const;

    // Overlap-adds the whole frames of `real` and `imag` onto `synthesisMem`
    // (fftSize - hopSize zeros at a fresh start): hopSize samples per frame.
    // An untouched spectrum returns the input times the squared window,
    // delayed by fftSize - hopSize samples.
    std::vector<float> inverse(std::span<const float> real, std::span<const float> imag,
                               std::vector<float>& synthesisMem) const;

  private:
    std::int64_t fftSize_;
    std::int64_t hopSize_;
    std::int64_t freqBins_;
    std::vector<float> window_;
    float analysisScale_;
    void* forwardSetup_;
    void* inverseSetup_;
};

// 10 * log10 of the band powers: power (numFrames x freqBins) times erbFb
// (freqBins x erbBands, row-major), 1e-10 added before the logarithm.
std::vector<float> computeERBFeatures(std::span<const float> real, std::span<const float> imag,
                                      std::span<const float> erbFb, std::int64_t freqBins,
                                      std::int64_t erbBands, std::int64_t numFrames);

// Running mean normalisation of ERB features (numFrames x erbBands, in
// place): per band, state = (1 - alpha) * x + alpha * state, then
// x becomes (x - state) / 40. The state carries over between calls.
void normalizeERBMean(std::span<float> features, std::int64_t erbBands, std::span<float> state,
                      float alpha);

// Unit-normalised copies of the first dfBins bins of each frame
// (numFrames x dfBins each): per bin, state = (1 - alpha) * |X| + alpha *
// state, then X / sqrt(max(state, 1e-10)). The spectrum itself is untouched.
STFTProcessor::Spectrum normalizeUnit(std::span<const float> real, std::span<const float> imag,
                                      std::int64_t freqBins, std::int64_t dfBins,
                                      std::span<float> state, float alpha);

}  // namespace SpeechEnhancement
