/*
 * Turns audio samples into log-mel features, one row of values per frame. The constructor computes
 * the window, the cosine and sine tables and the mel weights once; extraction only reads them and
 * keeps its scratch buffers local, so calls share no changing state. Each frame is scaled,
 * centred, pre-emphasised and windowed in one buffer, in that order, before its power spectrum is
 * weighted into mel energies.
 */
#include "ZadidiRIR/KaldiFbankExtractor.h"

#include <cmath>

namespace ZadidiRIR {

std::vector<float> buildMelFilterbank(int nMels, int nBins, std::int64_t sampleRate, int nFFT) {
    const float low = 31.748642f;  // mel of 20 Hz
    const float high = 1127.0f * std::log(1.0f + static_cast<float>(sampleRate) * 0.5f / 700.0f);
    const float span = high - low;
    std::vector<float> corners(static_cast<std::size_t>(nMels + 2));
    // Two corners more than filters: filter m rises from corner m to m + 1 and falls to m + 2, so
    // neighbours overlap.
    for (int i = 0; i < nMels + 2; ++i) {
        corners[i] =
            (std::exp((span * static_cast<float>(i) / static_cast<float>(nMels + 1) + low) /
                      1127.0f) -
             1.0f) *
            700.0f;
    }
    const float binWidth = static_cast<float>(sampleRate) / static_cast<float>(nFFT);
    std::vector<float> weights(static_cast<std::size_t>(nMels) * nBins, 0.0f);
    for (int m = 0; m < nMels; ++m) {
        const float left = corners[m], center = corners[m + 1], right = corners[m + 2];
        for (int j = 0; j < nBins; ++j) {
            const float f = binWidth * static_cast<float>(j);
            float w = 0;
            // The centre belongs to the rising side, and the strict comparisons keep a zero-width
            // side from dividing by zero. At 16 kHz and 512 points bins are 31.25 Hz apart; filter
            // 0 has corners near 20, 42.5 and 65.7 Hz, so bin 1 weighs about 0.5 and bin 2 about
            // 0.14.
            if (left <= f && f <= center && left < center) {
                w = (f - left) / (center - left);
            } else if (center < f && f <= right && center < right) {
                w = (right - f) / (right - center);
            }
            weights[static_cast<std::size_t>(m) * nBins + j] = w;
        }
    }
    return weights;
}

KaldiFbankExtractor::KaldiFbankExtractor()
    : window_(frameLength),
      dftCos_(static_cast<std::size_t>(nBins) * nFFT),
      dftSin_(static_cast<std::size_t>(nBins) * nFFT),
      melFilterbank_(buildMelFilterbank(nMels, nBins, sampleRate, nFFT)) {
    for (int k = 0; k < frameLength; ++k) {
        // Divided by the frame length, not by one less.
        const float hann = 0.5f - 0.5f * std::cos(6.283185f * static_cast<float>(k) / 400.0f);
        window_[k] = std::pow(hann, 0.85f);
    }
    for (int i = 0; i < nBins; ++i) {
        for (int j = 0; j < nFFT; ++j) {
            // The sine's sign is free, since only the squared magnitude is used.
            const float angle = (static_cast<float>(i) * 6.283185f) * static_cast<float>(j) *
                                (1.0f / static_cast<float>(nFFT));
            dftCos_[static_cast<std::size_t>(i) * nFFT + j] = std::cos(angle);
            dftSin_[static_cast<std::size_t>(i) * nFFT + j] = std::sin(angle);
        }
    }
}

std::vector<float> KaldiFbankExtractor::extract(std::span<const float> samples) const {
    // Also keeps the unsigned subtraction below from wrapping. With 560 samples the next line
    // gives 2 frames, with 559 it gives 1.
    if (samples.size() < static_cast<std::size_t>(frameLength)) return {};
    const std::size_t frames = 1 + (samples.size() - frameLength) / frameShift;
    std::vector<float> out;
    out.reserve(frames * nMels);
    std::vector<float> x(nFFT);
    std::vector<float> power(nBins);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* source = samples.data() + f * frameShift;
        float sum = 0;
        for (int k = 0; k < frameLength; ++k) {
            x[k] = source[k] * 32768.0f;
            sum += x[k];
        }
        const float mean = sum / static_cast<float>(frameLength);
        for (int k = 0; k < frameLength; ++k) x[k] -= mean;
        // Runs backwards so that x[k - 1] is still the value before pre-emphasis.
        for (int k = frameLength - 1; k >= 1; --k) x[k] -= preemphCoeff * x[k - 1];
        x[0] *= 0.029999971f;  // 1 - 0.97 in single precision
        for (int k = 0; k < frameLength; ++k) x[k] *= window_[k];
        // Samples past the frame are zero, so the transform stops at 400.
        for (int i = 0; i < nBins; ++i) {
            const float* c = dftCos_.data() + static_cast<std::size_t>(i) * nFFT;
            const float* s = dftSin_.data() + static_cast<std::size_t>(i) * nFFT;
            float re = 0, im = 0;
            for (int j = 0; j < frameLength; ++j) {
                re += c[j] * x[j];
                im += s[j] * x[j];
            }
            power[i] = re * re + im * im;
        }
        for (int m = 0; m < nMels; ++m) {
            const float* w = melFilterbank_.data() + static_cast<std::size_t>(m) * nBins;
            float energy = 0;
            for (int j = 0; j < nBins; ++j) energy += w[j] * power[j];
            // Silence gives an energy of zero, whose logarithm would be minus infinity.
            out.push_back(energy <= 1.1920929e-7f ? logFloor : std::log(energy));
        }
    }
    return out;
}

}  // namespace ZadidiRIR
