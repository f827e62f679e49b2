/*
 * Turns mono samples into rows of log-mel energies, one row per hop. The constructor checks the
 * sizes, then builds the window, the FFT plan and the filterbank once, and extract only reads
 * these tables for each call. Each frame goes through the same path: windowed copy, real FFT,
 * power per bin, weighted sum per band, logarithm. The FFT length is fixed while the window may be
 * shorter, so bin frequencies follow from the padded length and not from nFFT_.
 */
#include "ZadidiRIR/SortformerMelExtractor.h"

#include "Error/ProgrammingError.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace ZadidiRIR {

namespace {

// Keeps the logarithm finite: a band with zero energy comes out as ln(2^-24), about -16.64.
constexpr float logGuard = 5.9604645e-08f;  // 2^-24

// Linear below 1000 Hz and logarithmic from there on. Both branches give about 15 at 1000 Hz, so
// the scale has no jump; 8000 Hz gives 15 + ln(8) / 0.068751775, about 45.25.
float hzToMel(float hz) {
    if (hz < 1000.0f) return hz / 66.666664f;
    return 15.000001f + std::log(hz / 1000.0f) / 0.068751775f;
}

// Inverse of hzToMel, switching branch at the mel value that belongs to 1000 Hz.
float melToHz(float mel) {
    if (mel >= 15.000001f) return 1000.0f * std::exp((mel - 15.000001f) * 0.068751775f);
    return 66.666664f * mel;
}

}  // namespace

SortformerMelExtractor::SortformerMelExtractor(const SortformerConfig& config)
    : sampleRate_(config.sampleRate),
      nFFT_(config.nFFT),
      hopLength_(config.hopLength),
      nMels_(config.nMels) {
    // The upper bound keeps the windowed samples inside the FFT input buffer; the lower one keeps
    // the window's denominator nFFT_ - 1 above zero.
    platform::precondition(nFFT_ >= 2 && nFFT_ <= paddedFFT,
                           "SortformerMelExtractor: nFFT must be within 2 ... 512");
    platform::precondition(hopLength_ >= 1, "SortformerMelExtractor: hopLength must be positive");
    platform::precondition(nMels_ >= 1, "SortformerMelExtractor: nMels must be positive");
    window_.resize(static_cast<std::size_t>(nFFT_));
    // Symmetric Hann (denominator N - 1), the product taken before the division.
    const auto denominator = static_cast<float>(nFFT_ - 1);
    for (std::int64_t i = 0; i < nFFT_; ++i) {
        window_[static_cast<std::size_t>(i)] =
            0.5f - 0.5f * std::cos(static_cast<float>(i) * 6.2831855f / denominator);
    }
    // The 0 selects the forward transform. With no memory passed in, KissFFT allocates the plan
    // itself, and the destructor frees it.
    fftSetup_ = kiss_fftr_alloc(static_cast<int>(paddedFFT), 0, nullptr, nullptr);
    if (fftSetup_ == nullptr) platform::programmingError("Failed to create FFT setup");
    setupMelFilterbank();
}

SortformerMelExtractor::~SortformerMelExtractor() {
    kiss_fftr_free(fftSetup_);
}

void SortformerMelExtractor::setupMelFilterbank() {
    std::vector<float> binHz(bins);
    for (std::int64_t k = 0; k < bins; ++k) {
        binHz[static_cast<std::size_t>(k)] =
            static_cast<float>(k) * static_cast<float>(sampleRate_) * (1.0f / 512.0f);
    }
    const float melMax = hzToMel(static_cast<float>(sampleRate_) * 0.5f);
    // Band b rises from edge b to edge b + 1 and falls to edge b + 2, so nMels_ bands need two
    // more edges than bands.
    const std::int64_t points = nMels_ + 2;
    std::vector<float> edges(static_cast<std::size_t>(points));
    for (std::int64_t j = 0; j < points; ++j) {
        const float mel = melMax * static_cast<float>(j) / static_cast<float>(nMels_ + 1);
        edges[static_cast<std::size_t>(j)] = melToHz(mel);
    }
    std::vector<float> gaps(static_cast<std::size_t>(nMels_ + 1));
    for (std::size_t j = 0; j < gaps.size(); ++j) gaps[j] = edges[j + 1] - edges[j];

    melFilterbank_.assign(static_cast<std::size_t>(nMels_ * bins), 0.0f);
    // The empty range starts inverted, so the first non-zero weight sets both ends. A band that no
    // bin falls into ends as [0, 0) and sums to zero.
    bandFirst_.assign(static_cast<std::size_t>(nMels_), bins);
    bandLast_.assign(static_cast<std::size_t>(nMels_), 0);
    for (std::size_t b = 0; b < static_cast<std::size_t>(nMels_); ++b) {
        // A triangle of this height has unit area over its width in Hz, so wide high bands do not
        // outweigh narrow low ones.
        const float norm = 2.0f / (edges[b + 2] - edges[b]);
        for (std::size_t k = 0; k < static_cast<std::size_t>(bins); ++k) {
            const float lower = (binHz[k] - edges[b]) / gaps[b];
            const float upper = (edges[b + 2] - binHz[k]) / gaps[b + 1];
            const float weight = std::max(0.0f, std::min(lower, upper)) * norm;
            melFilterbank_[b * bins + k] = weight;
            if (weight != 0.0f) {
                bandFirst_[b] = std::min<std::int64_t>(bandFirst_[b], static_cast<std::int64_t>(k));
                bandLast_[b] = static_cast<std::int64_t>(k) + 1;
            }
        }
        if (bandLast_[b] == 0) bandFirst_[b] = 0;
    }
}

SortformerMelSpectrum SortformerMelExtractor::extract(std::span<const float> samples) {
    SortformerMelSpectrum result;
    const auto count = static_cast<std::int64_t>(samples.size());
    if (count == 0) return result;
    const std::int64_t pad = nFFT_ / 2;
    const std::int64_t paddedLength = count + 2 * pad;
    if (paddedLength < nFFT_) return result;
    // With nFFT 400, hop 160 and 1600 samples, the pad is 200 on each side and (2000 - 400) / 160
    // + 1 gives 11 frames.
    result.nFrames = (paddedLength - nFFT_) / hopLength_ + 1;

    // The padded signal, read in place: the left pad mirrors x[pad], …, x[1]
    // and the right pad x[count - 2], …, both clamped into the signal.
    auto paddedAt = [&](std::int64_t j) {
        std::int64_t index = 0;
        // With 5 samples and a pad of 2, positions 0 to 8 read samples 2, 1, 0, 1, 2, 3, 4, 3, 2.
        if (j < pad) {
            index = std::clamp<std::int64_t>(pad - j, 0, count - 1);
        } else if (j < pad + count) {
            index = j - pad;
        } else {
            index = std::max<std::int64_t>(0, count - 2 - (j - pad - count));
        }
        return samples[static_cast<std::size_t>(index)];
    };

    // The loop below writes only the first nFFT_ values, so the zeros after them stay in place as
    // the padding for every frame.
    std::vector<float> frame(static_cast<std::size_t>(paddedFFT), 0.0f);
    std::vector<kiss_fft_cpx> spectrum(static_cast<std::size_t>(bins));
    std::vector<float> power(static_cast<std::size_t>(bins));
    result.melSpec.resize(static_cast<std::size_t>(result.nFrames * nMels_));
    for (std::int64_t t = 0; t < result.nFrames; ++t) {
        const std::int64_t start = t * hopLength_;
        // Frames that touch no padding skip the index mapping and read the samples directly, with
        // the same values.
        const bool inside = start >= pad && start + nFFT_ <= pad + count;
        for (std::int64_t i = 0; i < nFFT_; ++i) {
            const float x =
                inside ? samples[static_cast<std::size_t>(start + i - pad)] : paddedAt(start + i);
            frame[static_cast<std::size_t>(i)] = x * window_[static_cast<std::size_t>(i)];
        }
        kiss_fftr(fftSetup_, frame.data(), spectrum.data());
        // KissFFT gives the plain DFT; the features are defined on twice it.
        for (std::size_t k = 0; k < power.size(); ++k) {
            const float re = spectrum[k].r;
            const float im = spectrum[k].i;
            power[k] = 4.0f * (re * re + im * im);
        }
        float* out = result.melSpec.data() + t * nMels_;
        for (std::size_t b = 0; b < static_cast<std::size_t>(nMels_); ++b) {
            const float* weights = melFilterbank_.data() + b * bins;
            float energy = 0.0f;
            for (auto k = static_cast<std::size_t>(bandFirst_[b]);
                 k < static_cast<std::size_t>(bandLast_[b]); ++k) {
                energy += power[k] * weights[k];
            }
            out[b] = std::log(energy + logGuard);
        }
    }
    return result;
}

}  // namespace ZadidiRIR
