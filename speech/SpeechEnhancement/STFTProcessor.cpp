/*
 * Converts audio to short-time spectra and back, and derives normalised features from those
 * spectra. forward and inverse work on a stream in pieces: the caller owns the memory vectors and
 * must pass the same one to successive calls, in order, for the pieces to join without gaps. The
 * feature functions likewise carry running averages in a caller-owned state. Spectra are flat and
 * frame-major, with N / 2 + 1 bins per frame.
 */
#include "SpeechEnhancement/STFTProcessor.h"

#include "Error/ProgrammingError.h"

#include <kiss_fft.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace SpeechEnhancement {
namespace {

// Returned as void*, so users cast it back to kiss_fft_cfg. Passing no buffer makes the library
// allocate the plan itself, and the destructor must free it.
void* makePlan(std::int64_t size, bool inverse) {
    kiss_fft_cfg plan = kiss_fft_alloc(static_cast<int>(size), inverse ? 1 : 0, nullptr, nullptr);
    if (plan == nullptr) {
        platform::programmingError("Failed to create ", inverse ? "inverse" : "forward",
                                   " DFT setup for N=", std::to_string(size));
    }
    return plan;
}

}  // namespace

STFTProcessor::STFTProcessor(std::int64_t fftSize, std::int64_t hopSize, std::vector<float> window)
    : fftSize_(fftSize),
      hopSize_(hopSize),
      freqBins_(fftSize / 2 + 1),
      window_(std::move(window)),
      analysisScale_(1.0f / static_cast<float>(fftSize)) {
    // The upper bound keeps the size within int for makePlan. A hop no longer than N lets forward
    // drop whole hops and inverse cut a tail of N - hop samples without passing the end of a
    // buffer.
    if (fftSize < 2 || fftSize > (1 << 24) || hopSize < 1 || hopSize > fftSize)
        throw std::invalid_argument("STFT sizes out of range: N=" + std::to_string(fftSize) +
                                    ", hop=" + std::to_string(hopSize));
    if (static_cast<std::int64_t>(window_.size()) != fftSize)
        throw std::invalid_argument("STFT window of " + std::to_string(window_.size()) +
                                    " values for N=" + std::to_string(fftSize));
    forwardSetup_ = makePlan(fftSize, false);
    inverseSetup_ = makePlan(fftSize, true);
}

STFTProcessor::~STFTProcessor() {
    kiss_fft_free(forwardSetup_);
    kiss_fft_free(inverseSetup_);
}

STFTProcessor::Spectrum STFTProcessor::forward(std::span<const float> audio,
                                               std::vector<float>& analysisMem) const {
    std::vector<float> buffer;
    buffer.reserve(analysisMem.size() + audio.size());
    buffer.insert(buffer.end(), analysisMem.begin(), analysisMem.end());
    buffer.insert(buffer.end(), audio.begin(), audio.end());
    const auto length = static_cast<std::int64_t>(buffer.size());
    // Counts the windows that fit completely: with N = 960, hop 480 and 1440 samples, it is (1440
    // - 960) / 480 + 1 = 2. With fewer than N samples there are no frames, and the input is just
    // kept for the next call.
    const std::int64_t numFrames = length >= fftSize_ ? (length - fftSize_) / hopSize_ + 1 : 0;

    Spectrum spectrum;
    spectrum.real.resize(static_cast<std::size_t>(numFrames * freqBins_));
    spectrum.imag.resize(spectrum.real.size());
    std::vector<kiss_fft_cpx> in(static_cast<std::size_t>(fftSize_));
    std::vector<kiss_fft_cpx> out(in.size());
    for (std::int64_t t = 0; t < numFrames; ++t) {
        const float* frame = buffer.data() + t * hopSize_;
        for (std::int64_t n = 0; n < fftSize_; ++n) in[n] = {frame[n] * window_[n], 0.0f};
        kiss_fft(static_cast<kiss_fft_cfg>(forwardSetup_), in.data(), out.data());
        // Real input gives a conjugate-symmetric spectrum, so the bins above N / 2 carry nothing
        // new. The 1 / N scale is applied here because the library's inverse transform does not
        // scale.
        for (std::int64_t k = 0; k < freqBins_; ++k) {
            spectrum.real[t * freqBins_ + k] = out[k].r * analysisScale_;
            spectrum.imag[t * freqBins_ + k] = out[k].i * analysisScale_;
        }
    }
    // Keeps what the next frame needs, starting at its first sample. In the 1440-sample example,
    // that is the last 480.
    analysisMem.assign(buffer.begin() + numFrames * hopSize_, buffer.end());
    return spectrum;
}

// The window is applied a second time here, so an unchanged spectrum restores the audio only if
// the squared windows of overlapping frames sum to one. With no whole frame, synthesisMem is left
// untouched.
std::vector<float> STFTProcessor::inverse(std::span<const float> real, std::span<const float> imag,
                                          std::vector<float>& synthesisMem) const {
    const auto numFrames = static_cast<std::int64_t>(real.size()) / freqBins_;
    if (numFrames == 0) return {};
    if (static_cast<std::int64_t>(imag.size()) < numFrames * freqBins_)
        throw std::invalid_argument("STFT inverse: the imaginary part is shorter than the real");
    const std::int64_t half = fftSize_ / 2;
    std::vector<kiss_fft_cpx> in(static_cast<std::size_t>(fftSize_));
    std::vector<kiss_fft_cpx> out(in.size());
    std::vector<float> frame(in.size());
    std::vector<float> output(static_cast<std::size_t>(numFrames * hopSize_));
    for (std::int64_t t = 0; t < numFrames; ++t) {
        const float* re = real.data() + t * freqBins_;
        const float* im = imag.data() + t * freqBins_;
        std::fill(in.begin(), in.end(), kiss_fft_cpx{0.0f, 0.0f});
        for (std::int64_t k = 0; k < freqBins_; ++k) in[k] = {re[k], im[k]};
        // Rebuilds the upper half as conjugates so that the output is real. For N = 8, bins 1 to 3
        // fill 7, 6 and 5, while bins 0 and 4 have no partner.
        for (std::int64_t k = 1; k < half; ++k) in[fftSize_ - k] = {re[k], -im[k]};
        kiss_fft(static_cast<kiss_fft_cfg>(inverseSetup_), in.data(), out.data());
        for (std::int64_t n = 0; n < fftSize_; ++n) frame[n] = out[n].r * window_[n];
        const std::size_t overlap = std::min(synthesisMem.size(), frame.size());
        for (std::size_t n = 0; n < overlap; ++n) frame[n] += synthesisMem[n];
        // No later frame reaches the first hop samples, so they are final. The rest, which already
        // includes earlier tails, waits in synthesisMem to be added to the next frame.
        std::copy_n(frame.begin(), hopSize_, output.begin() + t * hopSize_);
        synthesisMem.assign(frame.begin() + hopSize_, frame.end());
    }
    return output;
}

std::vector<float> computeERBFeatures(std::span<const float> real, std::span<const float> imag,
                                      std::span<const float> erbFb, std::int64_t freqBins,
                                      std::int64_t erbBands, std::int64_t numFrames) {
    std::vector<float> features(static_cast<std::size_t>(numFrames * erbBands), 0.0f);
    for (std::int64_t t = 0; t < numFrames; ++t) {
        float* bands = features.data() + t * erbBands;
        for (std::int64_t k = 0; k < freqBins; ++k) {
            const std::int64_t i = t * freqBins + k;
            const float power = real[i] * real[i] + imag[i] * imag[i];
            // The filter bank is stored bin by bin, with erbBands weights for each bin.
            const float* weights = erbFb.data() + k * erbBands;
            for (std::int64_t b = 0; b < erbBands; ++b) bands[b] += power * weights[b];
        }
        for (std::int64_t b = 0; b < erbBands; ++b)
            bands[b] = 10.0f * std::log10(bands[b] + 1e-10f);
    }
    return features;
}

void normalizeERBMean(std::span<float> features, std::int64_t erbBands, std::span<float> state,
                      float alpha) {
    const std::int64_t numFrames = static_cast<std::int64_t>(features.size()) / erbBands;
    for (std::int64_t t = 0; t < numFrames; ++t) {
        for (std::int64_t b = 0; b < erbBands; ++b) {
            float& x = features[t * erbBands + b];
            // The mean is updated before it is subtracted, so the current frame counts in its own
            // mean. With alpha 0.99, state -60 and x -20, the state becomes -59.6 and x becomes
            // 39.6 / 40 = 0.99.
            state[b] = (1.0f - alpha) * x + alpha * state[b];
            x = (x - state[b]) / 40.0f;
        }
    }
}

STFTProcessor::Spectrum normalizeUnit(std::span<const float> real, std::span<const float> imag,
                                      std::int64_t freqBins, std::int64_t dfBins,
                                      std::span<float> state, float alpha) {
    const std::int64_t numFrames = static_cast<std::int64_t>(real.size()) / freqBins;
    STFTProcessor::Spectrum normalized;
    normalized.real.resize(static_cast<std::size_t>(numFrames * dfBins));
    normalized.imag.resize(normalized.real.size());
    for (std::int64_t t = 0; t < numFrames; ++t) {
        for (std::int64_t k = 0; k < dfBins; ++k) {
            const float re = real[t * freqBins + k];
            const float im = imag[t * freqBins + k];
            // The state averages the magnitude, and the divisor is the root of that average: a
            // state of 0.04 divides by 0.2. The floor prevents division by zero in silence. Input
            // rows are freqBins wide and output rows dfBins, so dfBins must not exceed freqBins.
            state[k] = (1.0f - alpha) * std::sqrt(re * re + im * im) + alpha * state[k];
            const float d = std::sqrt(std::max(state[k], 1e-10f));
            normalized.real[t * dfBins + k] = re / d;
            normalized.imag[t * dfBins + k] = im / d;
        }
    }
    return normalized;
}

}  // namespace SpeechEnhancement
