/*
 * Computes normalised log-mel features from mono samples at 16 kHz, resampling other rates first.
 * The constructor prepares the window, the filterbank and each band's range of non-zero weights,
 * and extraction only reads them, with its buffers and FFT state local to the call. Samples are
 * padded by reflection, windowed, transformed, summed into bands, put on a log scale and finally
 * limited relative to the loudest value of the whole input. The tensor and raw entry points share
 * that one computation.
 */
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "Error/ProgrammingError.h"

#include <ATen/ATen.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Qwen3ASR {

namespace {

// At 16 kHz a frame is 25 ms and a hop 10 ms. The 400 samples of a frame are filled up with 112
// zeros to the FFT length, which gives 257 bins spaced 31.25 Hz apart.
constexpr int frameLength = 400;
constexpr int hop = 160;
constexpr int melBands = 128;
constexpr int fftLength = 512;
constexpr int bins = fftLength / 2 + 1;
constexpr int padding = frameLength / 2;
constexpr std::int64_t targetRate = 16000;

using platform::programmingError;

// The scale is linear up to 15 mel, which is 1000 Hz, and exponential above; both branches meet at
// that point. The top edge, 45.24564 mel, comes out at about 8000 Hz, half the sample rate.
float slaneyMelToHz(float mel) {
    if (mel < 15.0f) return mel * 200.0f / 3.0f;
    return 1000.0f * std::exp((mel - 15.0f) * 0.068751775f);
}

std::vector<float> buildFilterbank() {
    std::vector<float> binHz(bins);
    for (int k = 0; k < bins; ++k) {
        binHz[k] = static_cast<float>(k) * 16000.0f / static_cast<float>(fftLength);
    }
    // 128 overlapping triangles need 130 edges: band m rises from edge m to edge m + 1 and falls
    // to edge m + 2.
    std::vector<float> edges(melBands + 2);
    for (int i = 0; i < melBands + 2; ++i) {
        float mel = static_cast<float>(i) * 45.24564f / 129.0f;
        // The last two edges are given as constants; they agree with the formula above to about
        // five decimals.
        if (i == 128) mel = 44.894897f;
        if (i == 129) mel = 45.24564f;
        edges[i] = slaneyMelToHz(mel);
    }
    std::vector<float> gaps(melBands + 1);
    for (int i = 0; i <= melBands; ++i) gaps[i] = edges[i + 1] - edges[i];
    std::vector<float> weights(static_cast<std::size_t>(melBands) * bins);
    for (int m = 0; m < melBands; ++m) {
        // Scales each triangle to unit area over frequency, so wide high bands do not outweigh
        // narrow low ones.
        const float norm = 2.0f / (edges[m + 2] - edges[m]);
        for (int k = 0; k < bins; ++k) {
            // The smaller of the rising and the falling line forms the triangle, and cutting at
            // zero removes what lies outside it.
            const float lower = (binHz[k] - edges[m]) / gaps[m];
            const float upper = (edges[m + 2] - binHz[k]) / gaps[m + 1];
            weights[static_cast<std::size_t>(m) * bins + k] =
                std::max(0.0f, std::min(lower, upper)) * norm;
        }
    }
    return weights;
}

// One real FFT state per call: KissFFT keeps scratch space in its state.
struct RealFFT {
    RealFFT() : state(kiss_fftr_alloc(fftLength, 0, nullptr, nullptr)) {
        if (state == nullptr) programmingError("Failed to create FFT setup for paddedFFT=512");
    }
    ~RealFFT() { kiss_fftr_free(state); }
    // The state is owned and freed once, so a copy would free it a second time.
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;
    kiss_fftr_cfg state;
};

}  // namespace

WhisperFeatureExtractor::WhisperFeatureExtractor()
    : hannWindow_(frameLength), melFilterbank_(buildFilterbank()) {
    for (int i = 0; i < frameLength; ++i) {
        // Dividing by the length and not by length - 1 gives the periodic Hann window: 0 at index
        // 0, 1 at index 200, and no closing zero.
        hannWindow_[i] = 0.5f * (1.0f - std::cos(2.0f * static_cast<float>(M_PI) *
                                                 static_cast<float>(i) / frameLength));
    }
    // Half-open bin ranges that spare the band sums the zero weights. Band 0 spans 0 to about 46.8
    // Hz, so only bin 1 at 31.25 Hz counts and its range is {1, 2}.
    bandBins_.resize(melBands);
    for (int m = 0; m < melBands; ++m) {
        const float* row = melFilterbank_.data() + static_cast<std::size_t>(m) * bins;
        int first = 0;
        while (first < bins && row[first] == 0.0f) ++first;
        int last = bins;
        while (last > first && row[last - 1] == 0.0f) --last;
        bandBins_[m] = {first, last};
    }
    RealFFT check;  // a setup that cannot be made stops here, not mid-recording
}

MelFeatures WhisperFeatureExtractor::extractFeaturesRaw(std::span<const float> samples) const {
    if (melFilterbank_.empty()) programmingError("Mel filterbank not initialized");
    MelFeatures result;
    const std::int64_t n = static_cast<std::int64_t>(samples.size());
    const std::int64_t frames = 1 + n / hop;
    // The last frame is left out of the result: 16000 samples make 101 frames, of which 100 are
    // available. Fewer than 160 samples leave none, and the early return also keeps the padding
    // below from indexing an empty input.
    const std::int64_t available = frames - 1;
    const std::int64_t kept = std::min(available, maxFrames);
    result.timeFrames = kept;
    if (kept <= 0) return result;

    std::vector<float> padded(static_cast<std::size_t>(n + 2 * padding));
    for (std::int64_t i = 0; i < padding; ++i) {
        // Mirrors around the first sample without repeating it: padded[199] is samples[1] and
        // padded[0] is samples[200]. The clamp repeats the last sample when the input is too short
        // to mirror.
        padded[i] = samples[std::max<std::int64_t>(0, std::min(n - 1, padding - i))];
    }
    std::copy(samples.begin(), samples.end(), padded.begin() + padding);
    for (std::int64_t k = 0; k < padding; ++k) {
        padded[n + padding + k] = samples[std::max<std::int64_t>(0, n - 2 - k)];
    }

    RealFFT fft;
    // Only the first 400 entries are rewritten per frame, so the zeros behind them persist as the
    // FFT padding.
    std::vector<float> frame(fftLength, 0.0f);
    std::vector<kiss_fft_cpx> spectrum(bins);
    std::vector<float> power(bins);
    // Frame-major while computing; every frame feeds the maximum, only the kept
    // ones are stored, so audio past the cap costs no memory.
    std::vector<float> logMel(static_cast<std::size_t>(kept) * melBands);
    std::vector<float> band(melBands);
    float largest = -std::numeric_limits<float>::infinity();
    for (std::int64_t t = 0; t < frames; ++t) {
        const float* source = padded.data() + t * hop;
        for (int i = 0; i < frameLength; ++i) frame[i] = source[i] * hannWindow_[i];
        kiss_fftr(fft.state, frame.data(), spectrum.data());
        // KissFFT gives the plain DFT; the features are built on twice it.
        for (int k = 0; k < bins; ++k) {
            power[k] = 4.0f * (spectrum[k].r * spectrum[k].r + spectrum[k].i * spectrum[k].i);
        }
        float* out = t < kept ? logMel.data() + t * melBands : band.data();
        for (int m = 0; m < melBands; ++m) {
            const float* weights = melFilterbank_.data() + static_cast<std::size_t>(m) * bins;
            float energy = 0.0f;
            for (int k = bandBins_[m].first; k < bandBins_[m].second; ++k) {
                energy += power[k] * weights[k];
            }
            // The lower bound keeps the logarithm finite, so digital silence gives -10; the upper
            // one turns an infinite energy into the largest float.
            energy = std::clamp(energy, 1e-10f, std::numeric_limits<float>::max());
            out[m] = std::log10(energy);
            largest = std::max(largest, out[m]);
        }
    }
    if (available > kept) {
        const double dropped = static_cast<double>(n - kept * hop) / targetRate;
        AudioCommon::AudioLog::inference().error(
            "Log-mel front end: input longer than 1200 s, {} s past the cap ignored",
            platform::pub(dropped));
    }

    // Values more than eight decades below the loudest are raised to this floor. With a maximum of
    // 0 the output runs from -1 to 1. Because the maximum covers the whole input, features of a
    // piece differ from the same stretch of a longer recording.
    const float floor = largest - 8.0f;
    result.data.resize(static_cast<std::size_t>(kept) * melBands);
    for (std::int64_t t = 0; t < kept; ++t) {
        for (int m = 0; m < melBands; ++m) {
            const float v = std::max(logMel[t * melBands + m], floor);
            // Switches from frame-major to band-major order, the [128, frames] layout that
            // extractFeatures gives its tensor.
            result.data[m * kept + t] = v * 0.25f + 1.0f;
        }
    }
    return result;
}

at::Tensor WhisperFeatureExtractor::extractFeatures(std::span<const float> samples) const {
    MelFeatures features = extractFeaturesRaw(samples);
    if (features.timeFrames == 0) return at::empty({melBands, 0}, at::kFloat);
    // from_blob only borrows the local vector's memory, so the clone is what lets the tensor
    // outlive this call.
    return at::from_blob(features.data.data(), {melBands, features.timeFrames}, at::kFloat).clone();
}

namespace {

std::vector<float> atTargetRate(std::span<const float> samples, std::int64_t sampleRate) {
    if (sampleRate == targetRate) return {samples.begin(), samples.end()};
    return AudioCommon::AudioFileLoader::resample(samples, sampleRate, targetRate,
                                                  AudioCommon::ResampleQuality::standard);
}

}  // namespace

at::Tensor WhisperFeatureExtractor::process(std::span<const float> samples,
                                            std::int64_t sampleRate) const {
    // Audio already at the target rate goes straight through, which saves the copy atTargetRate
    // would make.
    if (sampleRate == targetRate) return extractFeatures(samples);
    return extractFeatures(atTargetRate(samples, sampleRate));
}

MelFeatures WhisperFeatureExtractor::processRaw(std::span<const float> samples,
                                                std::int64_t sampleRate) const {
    if (sampleRate == targetRate) return extractFeaturesRaw(samples);
    return extractFeaturesRaw(atTargetRate(samples, sampleRate));
}

}  // namespace Qwen3ASR
