/*
 * Splits mono audio into short-time spectra, scales and filters them with what a network predicts,
 * and joins the result back into 48 kHz samples. enhance and enhanceChunked both resample, call
 * resetState, and hand buffers to enhanceCore, which runs analysis, features, runNetwork, band
 * gains, deep filter and synthesis in that order. The normalisation states advance with every
 * pass, so the chunks of one input must go through in time order, with a reset only before the
 * first. runNetwork hides which engine is loaded; the rest of the pass is the same for both.
 */
#include "SpeechEnhancement/SpeechEnhancer.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "MLXCommon/MLMultiArray.h"
#include "SpeechEnhancement/DeepFilterNet3Network.h"
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"
#include "SpeechEnhancement/STFTProcessor.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace SpeechEnhancement {

namespace fs = std::filesystem;

namespace {

// Works on an upper-cased copy, so "mlx" and "Mlx" match too. The lambda takes unsigned char
// because toupper is undefined for negative char values, which non-ASCII bytes can be.
bool namesMLX(const std::string& id) {
    std::string upper = id;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("MLX") != std::string::npos;
}

// Division rounded up, for a >= 0 and b > 0: 7 by 3 gives 9 / 3 = 3, and 6 by 3 gives 8 / 3 = 2.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

std::vector<float> at48k(std::span<const float> audio, std::int64_t rate) {
    if (rate == SpeechEnhancer::sampleRate) return {audio.begin(), audio.end()};
    // Audio that cannot be brought to 48 kHz must not come back as if it had been.
    return AudioCommon::AudioFileLoader::resampleChecked(audio, rate, SpeechEnhancer::sampleRate);
}

// The first `count` values of a compiled output, which must hold them.
std::vector<float> leading(const MLXCommon::MLMultiArray& array, std::int64_t count) {
    std::vector<float> values = MLXCommon::contiguousFloats(array);
    // Must come before the resize, which would otherwise fill a short output with zeros and pass
    // it on as a real prediction. Surplus values are cut off.
    if (static_cast<std::int64_t>(values.size()) < count)
        throw DeepFilterNet3Error::predictionFailed();
    values.resize(static_cast<std::size_t>(count));
    return values;
}

}  // namespace

std::shared_ptr<SpeechEnhancer> SpeechEnhancer::fromPretrained(
    const MLXCommon::CoreMLLoader& runner, const std::optional<std::string>& modelId,
    std::optional<SpeechEnhancerEngine> engine, const std::optional<fs::path>& cacheDir,
    bool offlineMode, const AudioCommon::ModelLoadProgress& progressHandler) {
    SpeechEnhancerEngine chosen = SpeechEnhancerEngine::mlx;
    std::string id(defaultMLXModelId);
    // An explicit engine wins over whatever the id says; the id is searched for "MLX" only when no
    // engine is given.
    if (engine) {
        chosen = *engine;
        id = modelId.value_or(
            std::string(chosen == SpeechEnhancerEngine::mlx ? defaultMLXModelId : defaultModelId));
    } else if (modelId) {
        id = *modelId;
        chosen = namesMLX(id) ? SpeechEnhancerEngine::mlx : SpeechEnhancerEngine::coreml;
    }
    const bool compiled = chosen == SpeechEnhancerEngine::coreml;

    AudioCommon::reportProgress(progressHandler, 0.0, "Downloading model...");
    // A given cacheDir is the model folder itself; no subfolder for the id is added to it.
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(id);
    const std::vector<std::string> files =
        compiled ? std::vector<std::string>{"no_weights.safetensors", "DeepFilterNet3.mlmodelc/**",
                                            "auxiliary.npz"}
                 : std::vector<std::string>{"auxiliary.npz"};
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        id, folder, files, offlineMode, std::nullopt, [&](double fraction) {
            // The download takes the first 80 % of the bar: a fraction of 0.5 is reported as 0.4.
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction, "Downloading model...");
        });
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading model...");
    const DeepFilterNet3Config& config = DeepFilterNet3Config::defaultConfig();
    std::shared_ptr<SpeechEnhancer> enhancer;
    if (compiled) {
        auto [network, aux] = DeepFilterNet3WeightLoader::load(folder, runner);
        enhancer = std::make_shared<SpeechEnhancer>(std::move(network), config, std::move(aux));
    } else {
        auto [network, aux] = DeepFilterNet3WeightLoader::loadMLX(folder, config);
        enhancer = std::make_shared<SpeechEnhancer>(std::move(network), config, std::move(aux));
    }
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return enhancer;
}

// Shared part of both public constructors. resetState runs in the body because it copies the two
// initial normalisation states, which the initialiser list has to fill first.
SpeechEnhancer::SpeechEnhancer(SpeechEnhancerEngine engine, const DeepFilterNet3Config& config,
                               DeepFilterNet3WeightLoader::AuxiliaryData auxData)
    : engine_(engine),
      config_(config),
      stft_(std::make_unique<STFTProcessor>(config.fftSize, config.hopSize,
                                            std::move(auxData.window))),
      erbFb_(std::move(auxData.erbFb)),
      erbInvFb_(std::move(auxData.erbInvFb)),
      meanNormStateInit_(std::move(auxData.meanNormState)),
      unitNormStateInit_(std::move(auxData.unitNormState)) {
    resetState();
}

SpeechEnhancer::SpeechEnhancer(std::shared_ptr<DeepFilterNet3Network> network,
                               const DeepFilterNet3Config& config,
                               DeepFilterNet3WeightLoader::AuxiliaryData auxData)
    : SpeechEnhancer(SpeechEnhancerEngine::coreml, config, std::move(auxData)) {
    // Set in the body because a delegating constructor cannot initialise members of its own. The
    // other network pointer stays null, and runNetwork and memoryFootprint tell the engines apart
    // by that.
    network_ = std::move(network);
}

SpeechEnhancer::SpeechEnhancer(std::shared_ptr<MLXDeepFilterNet3Network> network,
                               const DeepFilterNet3Config& config,
                               DeepFilterNet3WeightLoader::AuxiliaryData auxData)
    : SpeechEnhancer(SpeechEnhancerEngine::mlx, config, std::move(auxData)) {
    mlxNetwork_ = std::move(network);
}

// Defined here, where STFTProcessor is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
SpeechEnhancer::~SpeechEnhancer() = default;

void SpeechEnhancer::resetState() {
    // A frame needs fftSize samples, so with fftSize - hopSize zeros in front the first hopSize
    // new samples complete the first one.
    const std::size_t memory = static_cast<std::size_t>(config_.fftSize - config_.hopSize);
    analysisMem_.assign(memory, 0.0f);
    synthesisMem_.assign(memory, 0.0f);
    // Copied rather than moved: the passes change the working states in place, and the initial
    // ones must survive for the next reset.
    meanNormState_ = meanNormStateInit_;
    unitNormState_ = unitNormStateInit_;
}

void SpeechEnhancer::unload() {
    // Nothing in the class sets loaded_ back to true, so an unloaded enhancer stays unloaded. The
    // resets drop only this object's share of the network; another holder of the pointer keeps it
    // alive.
    if (!loaded_) return;
    network_.reset();
    mlxNetwork_.reset();
    loaded_ = false;
}

std::int64_t SpeechEnhancer::memoryFootprint() const {
    if (!loaded_) return 0;
    return mlxNetwork_ ? mlxNetwork_->parameterBytes() : compiledFootprint;
}

std::vector<float> SpeechEnhancer::enhance(std::span<const float> audio, std::int64_t audioRate) {
    // Resampling comes before the reset, so if it throws, the stream state is left as it was.
    const std::vector<float> samples = at48k(audio, audioRate);
    resetState();
    return enhanceCore(samples);
}

// Spreads the input over equal chunks no longer than asked for, instead of leaving a short one at
// the end. Take 480000 samples, 4 s chunks and 100 ms overlap: chunk is 192000, overlap 4800,
// count = ceil(475200 / 187200) = 3, size = 489600 / 3 = 163200. The starts are 0, 158400 and
// 316800, and the last chunk ends at 480000. The chunk must be longer than the overlap, or the
// divisor is not positive; enhanceChunked checks this beforehand.
ChunkPlan SpeechEnhancer::chunkPlan(std::int64_t length, double chunkSeconds, double overlapMs) {
    const auto chunk = static_cast<std::int64_t>(chunkSeconds * static_cast<double>(sampleRate));
    if (chunk >= length) return {{0}, length, 0};
    // Very small, zero and negative overlaps become one sample.
    const std::int64_t overlap =
        overlapMs * 48000.0 <= 999.0 ? 1 : static_cast<std::int64_t>(overlapMs * 48.0);
    const std::int64_t count =
        std::max<std::int64_t>(2, ceilDiv(length - overlap, chunk - overlap));
    // count chunks share count - 1 overlaps, so together they must hold length + overlap * (count
    // - 1) samples. The lower bound of overlap + 1 keeps the step between starts at one sample or
    // more.
    const std::int64_t size = std::max(overlap + 1, ceilDiv(length + overlap * (count - 1), count));
    ChunkPlan plan{{}, size, overlap};
    for (std::int64_t i = 0; i < count; ++i) plan.starts.push_back(i * (size - overlap));
    return plan;
}

std::vector<float> SpeechEnhancer::enhanceChunked(std::span<const float> audio,
                                                  std::int64_t audioRate, double chunkSeconds,
                                                  double overlapMs) {
    // Written as a negated comparison so that NaN is refused too; the overlap check below does the
    // same.
    if (!(chunkSeconds > 1.0))
        throw AudioCommon::AudioModelError::invalidConfiguration("DeepFilterNet3",
                                                                 "chunk must be longer than 1 s");
    if (!(overlapMs < chunkSeconds * 500.0))
        throw AudioCommon::AudioModelError::invalidConfiguration(
            "DeepFilterNet3", "overlap must be shorter than half a chunk");
    const std::vector<float> samples = at48k(audio, audioRate);
    if (samples.empty()) return {};
    const auto length = static_cast<std::int64_t>(samples.size());
    const ChunkPlan plan = chunkPlan(length, chunkSeconds, overlapMs);
    // Reset once, not per chunk: the running normalisation then goes on from one chunk to the next
    // instead of settling anew at each join.
    resetState();
    if (plan.starts.size() == 1) return enhanceCore(samples);

    // Weights cos² and sin² sum to one, so two chunks carrying the same
    // signal join without a bump in level.
    constexpr float halfPi = 3.1415925f / 2.0f;
    std::vector<float> out;
    out.reserve(samples.size());
    // End of the previous chunk, held back until the next chunk is there to be blended with it.
    std::vector<float> tail;
    bool pending = false;
    for (const std::int64_t start : plan.starts) {
        // The chunk size is rounded up, so the last chunk can reach past the input and is cut
        // here.
        const std::int64_t end = std::min(length, start + plan.length);
        const std::vector<float> r = enhanceCore(std::span(samples).subspan(
            static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        const auto size = static_cast<std::int64_t>(r.size());
        // Index in r where the held-back part begins; everything before it can be written now.
        std::int64_t u = std::max<std::int64_t>(0, size - plan.overlap);
        if (pending) {
            const std::int64_t n =
                std::min(static_cast<std::int64_t>(tail.size()), std::min(size, plan.overlap));
            for (std::int64_t i = 0; i < n; ++i) {
                // theta runs from 0 to half pi across the n blended samples: with n = 5, i = 2
                // gives a quarter pi and weights of one half each. max(n, 2) avoids a division by
                // zero when n is 1; that single sample then comes wholly from the tail.
                const float theta = static_cast<float>(i) /
                                    static_cast<float>(std::max<std::int64_t>(n, 2) - 1) * halfPi;
                const float c = std::cos(theta), s = std::sin(theta);
                out.push_back(tail[i] * c * c + r[i] * s * s);
            }
            out.insert(out.end(), tail.begin() + n, tail.end());
            // Not below n, or samples already blended would be held back and written again. With
            // size 6 and overlap 4, n is 4 but size - overlap is 2, so r[2] and r[3] would come
            // out twice.
            u = std::max(n, size - plan.overlap);
            out.insert(out.end(), r.begin() + n, r.begin() + u);
        } else {
            out.insert(out.end(), r.begin(), r.begin() + u);
        }
        tail.assign(r.begin() + u, r.end());
        pending = true;
    }
    // The last chunk has no successor to blend with, so its tail goes out as it is.
    out.insert(out.end(), tail.begin(), tail.end());
    if (static_cast<std::int64_t>(out.size()) > length) out.resize(samples.size());
    return out;
}

void SpeechEnhancer::runNetwork(const std::vector<float>& erbFeats,
                                const std::vector<float>& specReal,
                                const std::vector<float>& specImag, std::int64_t frames,
                                std::vector<float>& mask, std::vector<float>& coefs) const {
    const std::int64_t bands = config_.erbBands, bins = config_.dfBins;
    if (mlxNetwork_) {
        DeepFilterNet3Output out = mlxNetwork_->predict(erbFeats, specReal, specImag, frames);
        mask = std::move(out.erbMask);
        coefs = std::move(out.coefs);
        return;
    }
    // Both pointers are null after unload().
    if (!network_) throw DeepFilterNet3Error::predictionFailed();
    // All real values, then all imaginary ones, which makes them the two channels of the 1 x 2 x
    // frames x bins input.
    std::vector<float> spec = specReal;
    spec.insert(spec.end(), specImag.begin(), specImag.end());
    const DeepFilterNet3Prediction prediction = network_->predict(
        {{1, 1, frames, bands}, erbFeats}, {{1, 2, frames, bins}, std::move(spec)});
    mask = leading(prediction.erbMask, frames * bands);
    coefs = leading(prediction.dfCoefs, 2 * config_.dfOrder * frames * bins);
}

std::vector<float> SpeechEnhancer::enhanceCore(std::span<const float> audio48k) {
    const std::int64_t n = config_.fftSize, hop = config_.hopSize, F = config_.freqBins(),
                       E = config_.erbBands, D = config_.dfBins, O = config_.dfOrder,
                       L = config_.dfLookahead;
    // N trailing zeros analyse the last real samples fully and flush the
    // overlap-add tail.
    std::vector<float> padded(audio48k.begin(), audio48k.end());
    padded.resize(padded.size() + static_cast<std::size_t>(n), 0.0f);
    const STFTProcessor::Spectrum spectrum = stft_->forward(padded, analysisMem_);
    // The processor keeps every sample after its last frame, so that blocks
    // of any length stay on one frame grid; the delay removal below needs the
    // next pass to start N - hop samples into its buffer, as a fresh one does.
    const auto memory = static_cast<std::size_t>(n - hop);
    // Example with N = 960, hop = 480 and 1000 samples: 480 + 1000 + 960 = 2440 samples give 4
    // frames, 2440 - 4 * 480 = 520 remain, and the first 40 are dropped. What stays is part of the
    // zero padding.
    if (analysisMem_.size() > memory)
        analysisMem_.erase(analysisMem_.begin(),
                           analysisMem_.end() - static_cast<std::ptrdiff_t>(memory));
    // Without a whole frame there is nothing to enhance; this also keeps the network from being
    // run on zero frames.
    if (static_cast<std::int64_t>(spectrum.real.size()) < F) return {};
    const std::int64_t T = static_cast<std::int64_t>(spectrum.real.size()) / F;

    std::vector<float> feats = computeERBFeatures(spectrum.real, spectrum.imag, erbFb_, F, E, T);
    const float alpha = config_.normAlpha();
    // Each normaliser advances its state by T frames, so it may run only once per pass. The
    // spectrum itself stays unscaled, because the gains and the deep filter below work on it.
    normalizeERBMean(feats, E, meanNormState_, alpha);
    const STFTProcessor::Spectrum unit =
        normalizeUnit(spectrum.real, spectrum.imag, F, D, unitNormState_, alpha);

    std::vector<float> mask, tapMajor;
    runNetwork(feats, unit.real, unit.imag, T, mask, tapMajor);

    // Tap-major O x T x D x 2 to frame-major T x D x O x 2.
    std::vector<float> coefs(tapMajor.size());
    // Puts the O taps of one bin side by side for the filter loop. With T = 2, D = 3 and O = 2,
    // the real part of tap 1, frame 0, bin 2 moves from index 16 to index 10.
    for (std::int64_t o = 0; o < O; ++o)
        for (std::int64_t t = 0; t < T; ++t)
            for (std::int64_t f = 0; f < D; ++f)
                for (std::int64_t k = 0; k < 2; ++k)
                    coefs[((t * D + f) * O + o) * 2 + k] = tapMajor[((o * T + t) * D + f) * 2 + k];

    std::vector<float> outReal(spectrum.real.size()), outImag(spectrum.imag.size());
    std::vector<float> gains(static_cast<std::size_t>(F));
    for (std::int64_t t = 0; t < T; ++t) {
        // The buffer is reused for each frame, so the sums must start from zero.
        std::fill(gains.begin(), gains.end(), 0.0f);
        for (std::int64_t e = 0; e < E; ++e) {
            const float m = mask[t * E + e];
            const float* row = erbInvFb_.data() + e * F;
            for (std::int64_t k = 0; k < F; ++k) gains[k] += m * row[k];
        }
        // One real gain scales both parts, which changes the magnitude of a bin but not its phase.
        for (std::int64_t k = 0; k < F; ++k) {
            outReal[t * F + k] = spectrum.real[t * F + k] * gains[k];
            outImag[t * F + k] = spectrum.imag[t * F + k] * gains[k];
        }
    }

    // The deep filter on the untouched low spectrum: taps cover the frames
    // from O - 1 - L before to L after.
    const std::int64_t past = O - 1 - L;
    for (std::int64_t t = 0; t < T; ++t)
        for (std::int64_t f = 0; f < D; ++f) {
            float yr = 0.0f, yi = 0.0f;
            for (std::int64_t b = 0; b < O; ++b) {
                // With O = 5 and L = 2, past is 2, so frame 10 draws on frames 8 to 12.
                const std::int64_t source = t + b - past;
                // Taps outside this buffer count as zero; frames of an earlier chunk are not
                // consulted.
                if (source < 0 || source >= T) continue;
                const float xr = spectrum.real[source * F + f], xi = spectrum.imag[source * F + f];
                const float cr = coefs[((t * D + f) * O + b) * 2],
                            ci = coefs[((t * D + f) * O + b) * 2 + 1];
                yr += xr * cr - xi * ci;
                yi += xr * ci + xi * cr;
            }
            // Replaces the band-gained values of the lowest D bins; bins from D upwards keep
            // theirs.
            outReal[t * F + f] = yr;
            outImag[t * F + f] = yi;
        }

    const std::vector<float> synthesised = stft_->inverse(outReal, outImag, synthesisMem_);
    // The first n - hop output samples belong to the memory in front of the input. In the example
    // of 1000 samples, 4 frames synthesise 1920 samples, and those from 480 to 1480 are returned,
    // as many as came in.
    const std::int64_t delay = n - hop;
    const std::int64_t end = std::min(static_cast<std::int64_t>(synthesised.size()),
                                      delay + static_cast<std::int64_t>(audio48k.size()));
    if (end <= delay) return {};
    return {synthesised.begin() + delay, synthesised.begin() + end};
}

}  // namespace SpeechEnhancement
