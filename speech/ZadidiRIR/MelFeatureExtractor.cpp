#include "ZadidiRIR/MelFeatureExtractor.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>

namespace ZadidiRIR {

namespace {

// A real FFT plan keeps scratch inside it, so each thread has its own.
kiss_fftr_cfg threadPlan() {
    struct Plan {
        kiss_fftr_cfg cfg = kiss_fftr_alloc(MelFeatureExtractor::paddedFFT, 0, nullptr, nullptr);
        ~Plan() { kiss_fftr_free(cfg); }
    };
    thread_local const Plan plan;
    if (plan.cfg == nullptr) platform::programmingError("Failed to create FFT setup");
    return plan.cfg;
}

// About a millisecond of work: enough to be worth handing to a worker.
constexpr std::int64_t framesPerBlock = 64;

double melOf(double hertz) {
    return 2595.0 * std::log10(1.0 + hertz / 700.0);
}

double hertzOf(double mel) {
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

}  // namespace

MelFeatureExtractor::MelFeatureExtractor()
    : window_(nFFT), melFilterbank_(static_cast<std::size_t>(nMels * nBins), 0.0f) {
    for (int i = 0; i < nFFT; ++i) {
        window_[static_cast<std::size_t>(i)] =
            static_cast<float>(0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (nFFT - 1)));
    }
    const double low = melOf(20.0), high = melOf(static_cast<double>(sampleRate) / 2);
    std::vector<double> edges(nMels + 2);
    for (int i = 0; i < nMels + 2; ++i) {
        edges[static_cast<std::size_t>(i)] = hertzOf(low + i * (high - low) / (nMels + 1));
    }
    // The outer edges exactly, so the last band ends on the Nyquist bin
    // rather than a rounding error past it.
    edges.front() = 20.0;
    edges.back() = static_cast<double>(sampleRate) / 2;
    for (int m = 0; m < nMels; ++m) {
        const double left = edges[static_cast<std::size_t>(m)];
        const double centre = edges[static_cast<std::size_t>(m + 1)];
        const double right = edges[static_cast<std::size_t>(m + 2)];
        const double area = 2.0 / (right - left);
        for (int k = 0; k < nBins; ++k) {
            const double f = static_cast<double>(k) * static_cast<double>(sampleRate) / paddedFFT;
            const double weight = std::max(
                0.0, std::min((f - left) / (centre - left), (right - f) / (right - centre)));
            melFilterbank_[static_cast<std::size_t>(m * nBins + k)] =
                static_cast<float>(weight * area);
        }
        const auto row = melFilterbank_.begin() + m * nBins;
        const auto first = std::find_if(row, row + nBins, [](float w) { return w != 0.0f; });
        const auto end =
            std::find_if(std::make_reverse_iterator(row + nBins), std::make_reverse_iterator(first),
                         [](float w) { return w != 0.0f; })
                .base();
        bandBins_.emplace_back(static_cast<int>(first - row), static_cast<int>(end - row));
    }
}

MelFeatureExtractor::Features MelFeatureExtractor::melEnergies(
    std::span<const float> samples) const {
    const auto n = static_cast<std::int64_t>(samples.size());
    if (n == 0) return {};
    std::vector<float> emphasised(samples.begin(), samples.end());
    for (std::int64_t i = n - 1; i >= 1; --i) {
        emphasised[static_cast<std::size_t>(i)] =
            samples[static_cast<std::size_t>(i)] -
            preEmphasis * samples[static_cast<std::size_t>(i - 1)];
    }
    // Mirrored edges that skip the edge sample, clamped for short inputs.
    const std::int64_t half = nFFT / 2;
    std::vector<float> padded(static_cast<std::size_t>(n + nFFT));
    for (std::int64_t p = 0; p < half; ++p) {
        padded[static_cast<std::size_t>(p)] =
            emphasised[static_cast<std::size_t>(std::min(half - p, n - 1))];
    }
    std::copy(emphasised.begin(), emphasised.end(), padded.begin() + half);
    for (std::int64_t k = 0; k < half; ++k) {
        padded[static_cast<std::size_t>(n + half + k)] =
            emphasised[static_cast<std::size_t>(std::max<std::int64_t>(0, n - 2 - k))];
    }

    Features features;
    features.nFrames = n / hopLength + 1;
    features.melSpec.resize(static_cast<std::size_t>(features.nFrames * nMels));
    // Frames are independent: blocks of them run on the worker pool, each
    // thread with its own plan and scratch. (On one thread this front end
    // was a twentieth of an embedding window, which on 8 threads then waited
    // for it.)
    auto frames = [&](std::int64_t block) {
        const kiss_fftr_cfg plan = threadPlan();
        std::array<float, paddedFFT> frame{};
        std::array<kiss_fft_cpx, nBins> spectrum{};
        std::array<float, nBins> power{};
        const std::int64_t last = std::min(features.nFrames, (block + 1) * framesPerBlock);
        for (std::int64_t t = block * framesPerBlock; t < last; ++t) {
            const float* start = padded.data() + t * hopLength;
            for (int i = 0; i < nFFT; ++i) {
                frame[static_cast<std::size_t>(i)] =
                    start[i] * window_[static_cast<std::size_t>(i)];
            }
            kiss_fftr(plan, frame.data(), spectrum.data());
            // The design's FFT gives twice the transform; its 4|X|^2 is kept,
            // since the energy floor below is not scale-free.
            bool finite = true;
            for (int k = 0; k < nBins; ++k) {
                const kiss_fft_cpx& x = spectrum[static_cast<std::size_t>(k)];
                power[static_cast<std::size_t>(k)] = 4.0f * (x.r * x.r + x.i * x.i);
                finite = finite && std::isfinite(power[static_cast<std::size_t>(k)]);
            }
            float* energies = features.melSpec.data() + t * nMels;
            for (int m = 0; m < nMels; ++m) {
                const float* weights = melFilterbank_.data() + m * nBins;
                // Bins outside the band have weight zero and add exactly
                // nothing to a finite sum; a non-finite power takes every
                // bin, as its product with zero is not zero.
                const auto [first, end] =
                    finite ? bandBins_[static_cast<std::size_t>(m)] : std::pair<int, int>{0, nBins};
                float sum = 0.0f;
                for (int k = first; k < end; ++k) {
                    sum += power[static_cast<std::size_t>(k)] * weights[k];
                }
                energies[m] = std::clamp(sum, 1e-10f, std::numeric_limits<float>::max());
            }
        }
    };
    const std::int64_t blocks = (features.nFrames + framesPerBlock - 1) / framesPerBlock;
    MLXCommon::tensorPool().run(blocks, MLXCommon::tensorThreads(), frames);
    return features;
}

MelFeatureExtractor::Features MelFeatureExtractor::extractRaw(
    std::span<const float> samples) const {
    Features features = melEnergies(samples);
    for (float& v : features.melSpec) v = std::log(v);
    if (features.nFrames == 0) return features;
    const float scale = 1.0f / static_cast<float>(features.nFrames);
    for (int m = 0; m < nMels; ++m) {
        float sum = 0.0f;
        for (std::int64_t t = 0; t < features.nFrames; ++t) {
            sum += features.melSpec[static_cast<std::size_t>(t * nMels + m)];
        }
        const float mean = sum * scale;
        for (std::int64_t t = 0; t < features.nFrames; ++t) {
            features.melSpec[static_cast<std::size_t>(t * nMels + m)] -= mean;
        }
    }
    return features;
}

}  // namespace ZadidiRIR
