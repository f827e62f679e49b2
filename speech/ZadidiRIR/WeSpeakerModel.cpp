/*
 * Turns a stretch of audio into one speaker vector, using either a network run on ATen tensors or
 * a compiled CoreML model. fromPretrained downloads and loads the files for the chosen engine, the
 * matching constructor fixes engine_, and embed branches on it after computing mel features common
 * to both paths. Failed resampling, audio too short for a frame and CoreML errors yield 256 zeros
 * instead of an exception, and cosineSimilarity scores such a vector as 0 against anything. After
 * unload the object stays but can no longer embed.
 */
#include "ZadidiRIR/WeSpeakerModel.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "Error/ProgrammingError.h"
#include "MLXCommon/Float16.h"
#include "ZadidiRIR/MelFeatureExtractor.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;

namespace {

constexpr const char* embeddingOperation = "SpeakerEmbedding";

}  // namespace

std::shared_ptr<WeSpeakerModel> WeSpeakerModel::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::optional<std::string>& modelId,
    WeSpeakerEngine engine, const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    const bool compiled = engine == WeSpeakerEngine::coreml;
    // A given modelId replaces the engine's default, so it must name a repository that holds the
    // files this engine loads.
    const std::string repository =
        modelId.value_or(std::string(compiled ? defaultCoreMLModelId : defaultModelId));
    AudioCommon::reportProgress(progressHandler, 0.0, "Downloading speaker embedding model...");
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(repository);
    if (!compiled) {
        AudioCommon::HuggingFaceDownloader::downloadWeights(
            repository, folder, {}, offlineMode, std::nullopt, [&](double fraction) {
                // The download fills the first 80 percent of the progress range, so a fraction of
                // 0.5 is reported as 0.4; loading takes the rest.
                AudioCommon::reportProgress(progressHandler, 0.8 * fraction,
                                            "Downloading weights...");
            });
        AudioCommon::reportProgress(progressHandler, 0.8, "Loading model...");
        auto network = std::make_shared<WeSpeakerNetwork>();
        WeSpeakerWeightLoader::loadWeights(*network, folder);
        AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
        return std::make_shared<WeSpeakerModel>(std::move(network));
    }
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        repository, folder, {"wespeaker.mlmodelc/**", "config.json"}, offlineMode, std::nullopt,
        [&](double fraction) {
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction,
                                        "Downloading CoreML model...");
        });
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading CoreML model...");
    const fs::path bundle = folder / "wespeaker.mlmodelc";
    std::error_code error;
    // With the error_code overload a file system error does not throw its own type; it yields
    // false and is reported as a missing bundle.
    if (!fs::exists(bundle, error)) {
        throw AudioModelError::modelLoadFailed(repository,
                                               "CoreML model not found at " + bundle.string());
    }
    std::shared_ptr<MLXCommon::MLModel> model;
    try {
        model = coreML.load(bundle, MLXCommon::MLComputeUnits::cpuAndNeuralEngine, std::nullopt,
                            repository);
    } catch (...) {
        // Whatever the loader threw is passed along as the cause, so callers see one error type
        // without losing the reason.
        throw AudioModelError::modelLoadFailed(repository, "Failed to load CoreML model",
                                               std::current_exception());
    }
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return std::make_shared<WeSpeakerModel>(std::move(model));
}

// The network should already hold its weights; fromPretrained loads them before calling this.
WeSpeakerModel::WeSpeakerModel(std::shared_ptr<WeSpeakerNetwork> network)
    : engine_(WeSpeakerEngine::mlx),
      network_(std::move(network)),
      melExtractor_(std::make_unique<MelFeatureExtractor>()) {}

WeSpeakerModel::WeSpeakerModel(std::shared_ptr<MLXCommon::MLModel> coremlModel)
    : engine_(WeSpeakerEngine::coreml),
      melExtractor_(std::make_unique<MelFeatureExtractor>()),
      coremlModel_(std::move(coremlModel)) {}

WeSpeakerModel::~WeSpeakerModel() = default;

std::vector<float> WeSpeakerModel::embed(std::span<const float> audio, std::int64_t sampleRate) {
    const std::vector<float> zeros(256, 0.0f);
    std::vector<float> converted;
    if (sampleRate != inputSampleRate()) {
        try {
            converted =
                AudioCommon::AudioFileLoader::resampleChecked(audio, sampleRate, inputSampleRate());
        } catch (const std::exception& error) {
            AudioCommon::AudioLog::inference().error(
                "speaker embedding skipped: {}", platform::pub(AudioCommon::describeError(error)));
            return zeros;
        }
        // The span now views converted, which is declared outside the block so that it outlives
        // the feature extraction.
        audio = converted;
    }
    const MelFeatureExtractor::Features features = melExtractor_->extractRaw(audio);
    // Statistics over no frames are undefined.
    if (features.nFrames == 0) return zeros;
    if (engine_ == WeSpeakerEngine::coreml) {
        try {
            return embedCoreML(features.melSpec, features.nFrames);
        } catch (const std::exception& error) {
            AudioCommon::AudioLog::inference().error(
                "speaker embedding failed: {}", platform::pub(AudioCommon::describeError(error)));
            return zeros;
        }
    }
    // Use after unload is reported as a programming error on this path, while the CoreML path logs
    // the missing model and returns zeros.
    if (!network_ || !loaded_) platform::programmingError("MLX network not loaded");
    at::NoGradGuard noGrad;
    // from_blob does not copy and takes a mutable pointer, so this local copy has to stay alive
    // and unchanged until the network has run.
    std::vector<float> melSpec = features.melSpec;
    const at::Tensor x = at::from_blob(
        melSpec.data(), {1, features.nFrames, MelFeatureExtractor::nMels, 1}, at::kFloat);
    // Drops the batch dimension; contiguous() then lays the values out in order, which reading
    // numel() floats from data_ptr requires.
    const at::Tensor y = (*network_)(x).select(0, 0).contiguous();
    return std::vector<float>(y.data_ptr<float>(), y.data_ptr<float>() + y.numel());
}

std::int64_t WeSpeakerModel::coreMLLength(std::int64_t nFrames) {
    // Picks the first length that holds all the frames, which is the tightest fit only while
    // coreMLLengths is in ascending order. Longer input gets the last entry, and embedCoreML cuts
    // the surplus.
    for (std::int64_t length : coreMLLengths) {
        if (nFrames <= length) return length;
    }
    return coreMLLengths[std::size(coreMLLengths) - 1];
}

std::vector<float> WeSpeakerModel::embedCoreML(std::span<const float> melSpec,
                                               std::int64_t nFrames) {
    if (!coremlModel_)
        throw AudioModelError::inferenceFailed(embeddingOperation, "CoreML model not loaded");
    const std::int64_t bands = MelFeatureExtractor::nMels;
    const std::int64_t length = coreMLLength(nFrames);
    // Frames past the longest input are dropped; frames the caller's
    // features do not hold stay zero.
    const auto copied = static_cast<std::size_t>(
        std::min<std::int64_t>({length, std::max<std::int64_t>(nFrames, 0),
                                static_cast<std::int64_t>(melSpec.size()) / bands}) *
        bands);
    // Sized for the full input length, with frames as rows and bands as columns. Were the length
    // 200 and the bands 80, 130 frames would fill 10400 of the 16000 values and leave the last 70
    // rows at zero.
    std::vector<MLXCommon::Float16> input(static_cast<std::size_t>(length * bands));
    for (std::size_t i = 0; i < copied; ++i) input[i] = MLXCommon::Float16::fromFloat(melSpec[i]);
    const MLXCommon::MLFeatures outputs =
        coremlModel_->prediction({{"mel", MLXCommon::MLMultiArray{{1, length, bands}, input}}});
    auto found = outputs.find("embedding");
    if (found == outputs.end()) {
        throw AudioModelError::inferenceFailed(embeddingOperation, "Missing 'embedding' output");
    }
    std::vector<float> values;
    // Conversion failures are rethrown as inferenceFailed, like the checks around them; embed logs
    // the error and returns zeros.
    try {
        values = MLXCommon::contiguousFloats(found->second);
    } catch (const std::exception& error) {
        throw AudioModelError::inferenceFailed(embeddingOperation,
                                               AudioCommon::describeError(error));
    }
    // Too few values are an error and are not padded, since a padded vector would pass for a real
    // embedding.
    if (values.size() < 256) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation,
            "expected 256 embedding values, got " + std::to_string(values.size()));
    }
    // Extra values are cut before the norm is taken, so the result has unit length over the 256
    // values kept.
    values.resize(256);
    float sum = 0.0f;
    for (float v : values) sum += v * v;
    const float norm = std::sqrt(sum);
    // A vector of almost no length is returned as it is, because dividing by its norm would give
    // NaN or magnify rounding noise. Otherwise each value is scaled: components 3 and 4 have norm
    // 5 and become 0.6 and 0.8.
    if (norm > 1e-10f) {
        for (float& v : values) v /= norm;
    }
    return values;
}

// Divides by both lengths itself, so the inputs need not be normalised. Empty spans or spans of
// different sizes score 0 instead of failing.
float WeSpeakerModel::cosineSimilarity(std::span<const float> a, std::span<const float> b) {
    if (a.empty() || a.size() != b.size()) return 0.0f;
    float dot = 0.0f, aa = 0.0f, bb = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    const float denominator = std::sqrt(aa) * std::sqrt(bb);
    // An all-zero vector makes the denominator 0 and scores 0, not NaN; a NaN denominator also
    // fails the comparison and gives 0.
    return denominator > 0.0f ? dot / denominator : 0.0f;
}

// A second call does nothing. The parameters are cleared in the network object itself, so anyone
// else sharing it loses them too; network_ stays set, which is why embed tests loaded_ as well.
void WeSpeakerModel::unload() {
    if (!loaded_) return;
    if (network_) network_->clearParameters();
    coremlModel_.reset();
    loaded_ = false;
}

std::int64_t WeSpeakerModel::memoryFootprint() const {
    // Counts only the network's parameters, so an object built on a CoreML model reports 0 even
    // while loaded.
    return loaded_ && network_ ? network_->parameterMemoryBytes() : 0;
}

}  // namespace ZadidiRIR
