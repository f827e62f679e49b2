/*
 * Computes mel spectrograms with the frequency scale that is linear up to 1000 Hz and logarithmic
 * above. melSpec() drives the rest: it pads the signal if asked, cuts it into overlapping windowed
 * frames, takes the FFT magnitudes of all frames at once and multiplies them by the filterbank.
 * The filterbank and window are rebuilt on each call and no state is kept between calls.
 */
#include "MLXCommon/SlaneyMel.h"

#include "Error/ProgrammingError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace MLXCommon::SlaneyMel {

namespace {

constexpr float linearSlope = 66.666664f;  // Hz per mel below the break
constexpr float breakHz = 1000.0f;
constexpr float breakMel = 15.000001f;
constexpr float logStep = 0.068751775f;  // ln(6.4) / 27
constexpr float smallestWidth = 1e-12f;
constexpr float twoPi = 6.283185f;

[[noreturn]] void programmingError(const char* what) {
    platform::programmingError("mel spectrogram: ", what);
}

// 500 Hz gives 7.5 mel on the linear part; 6400 Hz gives 15 + ln(6.4) / logStep, about 42.
float hzToMel(float hz) {
    if (hz < breakHz) return hz / linearSlope;
    return breakMel + std::log(hz / breakHz) / logStep;
}

float melToHz(float mel) {
    if (mel < breakMel) return linearSlope * mel;
    return breakHz * std::exp((mel - breakMel) * logStep);
}

}  // namespace

std::vector<float> filterbank(const SlaneyMelConfig& config) {
    const int bins = config.nFft / 2 + 1;
    const int mels = config.nMels;
    std::vector<float> frequencies(bins);
    for (int k = 0; k < bins; ++k) {
        // Centre frequency of each FFT bin: at 16000 Hz with nFft 400, bin 1 is 40 Hz and bin 200
        // is 8000 Hz.
        frequencies[k] = static_cast<float>(config.sampleRate) * static_cast<float>(k) /
                         static_cast<float>(config.nFft);
    }
    const float low = hzToMel(config.fmin);
    const float high = hzToMel(config.fmax);
    // Filter j rises from edge j to j + 1 and falls to j + 2, hence two edges more than filters.
    // They are evenly spaced in mel: 0 to 1000 Hz with 2 filters gives about 0, 333, 667 and 1000
    // Hz.
    std::vector<float> edges(static_cast<std::size_t>(mels) + 2);
    for (int j = 0; j < mels + 2; ++j) {
        float mel = low + (high - low) * (static_cast<float>(j) / static_cast<float>(mels + 1));
        edges[j] = melToHz(mel);
    }
    std::vector<float> weights(static_cast<std::size_t>(mels) * bins, 0.0f);
    for (int j = 0; j < mels; ++j) {
        const float l = edges[j];
        const float c = edges[j + 1];
        const float u = edges[j + 2];
        const float width = u - l;
        // Scales each triangle to unit area, so wide filters do not outweigh narrow ones: a width
        // of 200 Hz peaks at 0.01.
        const float norm = width <= smallestWidth ? 2e12f : 2.0f / width;
        for (int k = 0; k < bins; ++k) {
            const float f = frequencies[k];
            if (f < l || f > u) continue;
            // With edges 100, 200 and 400, both 150 Hz and 300 Hz give 0.5 before scaling. The
            // lower bound on the divisor avoids 0 / 0 when edges coincide.
            float w = f <= c ? (f - l) / std::max(c - l, smallestWidth)
                             : (u - f) / std::max(u - c, smallestWidth);
            weights[static_cast<std::size_t>(j) * bins + k] = w * norm;
        }
    }
    return weights;
}

std::vector<float> window(const SlaneyMelConfig& config) {
    std::vector<float> values(static_cast<std::size_t>(config.nFft), 0.0f);
    // For win 4 the periodic form gives 0, 0.5, 1, 0.5 and the symmetric one 0, 0.75, 0.75, 0. The
    // next line keeps a window of one sample from dividing by zero.
    int n = config.periodicHann ? config.win : config.win - 1;
    if (n < 2) n = 1;
    for (int i = 0; i < config.win; ++i) {
        values[i] = 0.5f * (1.0f - std::cos(twoPi * static_cast<float>(i) / static_cast<float>(n)));
    }
    return values;
}

std::vector<float> reflectPad(const std::vector<float>& samples, int padding) {
    const int n = static_cast<int>(samples.size());
    // The mirror skips the end sample itself, so it needs padding + 1 samples: 1 2 3 4 padded by 2
    // becomes 3 2 1 2 3 4 3 2.
    if (padding >= n) programmingError("signal too short to reflect");
    std::vector<float> padded;
    padded.reserve(samples.size() + 2 * static_cast<std::size_t>(padding));
    for (int i = padding; i >= 1; --i) padded.push_back(samples[i]);
    padded.insert(padded.end(), samples.begin(), samples.end());
    for (int i = n - 2; i >= n - 1 - padding; --i) padded.push_back(samples[i]);
    return padded;
}

at::Tensor melSpec(const std::vector<float>& samples, const SlaneyMelConfig& config) {
    if (config.hop < 1 || config.win > config.nFft || config.nMels < 0 || config.nFft < 1) {
        programmingError("settings out of range");
    }
    std::vector<float> signal = config.centerPad ? reflectPad(samples, config.nFft / 2) : samples;
    const std::int64_t length = static_cast<std::int64_t>(signal.size());
    // Samples after the last full frame are dropped: length 1000, nFft 400 and hop 160 give 4
    // frames. Division truncates toward zero, so a signal short by less than one hop still counts
    // one frame, which the next check stops; one short by a hop or more gives none.
    const std::int64_t frames = std::max<std::int64_t>((length - config.nFft) / config.hop + 1, 0);
    if (length < config.nFft && frames > 0) programmingError("frame past the end of the signal");
    const std::vector<float> hann = window(config);
    at::Tensor framed = at::empty({frames, config.nFft}, at::kFloat);
    float* out = framed.data_ptr<float>();
    for (std::int64_t t = 0; t < frames; ++t) {
        const float* frame = signal.data() + t * config.hop;
        for (int i = 0; i < config.nFft; ++i) out[t * config.nFft + i] = frame[i] * hann[i];
    }
    const int bins = config.nFft / 2 + 1;
    // from_blob() does not own its memory, so clone() must copy within this statement, before the
    // temporary vector is destroyed.
    at::Tensor bank =
        at::from_blob(filterbank(config).data(), {config.nMels, bins}, at::kFloat).clone();
    at::Tensor magnitude = at::abs(at::fft_rfft(framed, c10::nullopt, -1));
    if (config.power != 1.0f) magnitude = at::pow(magnitude, config.power);
    // [frames, bins] times [bins, nMels] gives one row per frame.
    at::Tensor mel = at::matmul(magnitude, bank.t());
    // A positive floor keeps silent bands from becoming minus infinity.
    if (config.logMel) mel = at::log(at::clamp_min(mel, config.logFloor));
    return mel;
}

at::Tensor melSpecMLX(const std::vector<float>& samples, const SlaneyMelConfig& config) {
    return melSpec(samples, config);
}

}  // namespace MLXCommon::SlaneyMel
