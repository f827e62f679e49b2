/*
 * Turns speech into a unit-length voice vector with a compiled network of fixed input length.
 * Loading accepts a bundle only if its configuration equals the constants built in here. Both
 * embedding calls share one path: resample if needed, check and fit the audio to the network's
 * length, predict, then check and normalise the output. Bad input is reported as
 * invalidConfiguration, and trouble during or after prediction as inferenceFailed.
 */
#include "ZadidiRIR/ReDimNet2SpeakerModel.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "ZadidiRIR/BundleJson.h"
#include "ZadidiRIR/CompiledBundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;

namespace {

// Names the model in configuration errors, while operation below names the task in inference
// errors.
constexpr const char* modelName = "ReDimNet2-B6";
constexpr const char* operation = "ReDimNet2 speaker identity";
constexpr const char* downloadingText = "Downloading ReDimNet2 speaker identity model...";

// Fixed-point text independent of the process's locale.
std::string fixed(double value, int decimals) {
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminator, so the end pointer it returns sets the length.
    return std::string(text, written.ptr);
}

}  // namespace

// Reading with at() makes an absent key throw instead of taking a default. The whole struct is
// then compared at once, so the mismatch error does not say which value differed.
ReDimNet2ModelConfiguration ReDimNet2SpeakerModel::decodeConfiguration(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    const ReDimNet2ModelConfiguration configuration{json.at("model_type").get<std::string>(),
                                                    integerAt(json, "sample_rate"),
                                                    integerAt(json, "input_samples"),
                                                    integerAt(json, "embedding_dimension"),
                                                    json.at("input_name").get<std::string>(),
                                                    json.at("output_name").get<std::string>(),
                                                    json.at("compiled_model").get<std::string>()};
    const ReDimNet2ModelConfiguration expected{"redimnet2-b6-speaker-coreml",
                                               inputSampleRate,
                                               inputSampleCount,
                                               embeddingDimension,
                                               "audio",
                                               "embedding",
                                               "ReDimNet2B6.mlmodelc"};
    if (configuration != expected) {
        throw AudioModelError::invalidConfiguration(
            modelName, "config.json does not match the compiled identity runtime");
    }
    return configuration;
}

std::shared_ptr<ReDimNet2SpeakerModel> ReDimNet2SpeakerModel::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    // Downloading fills 0.0 to 0.8 of the progress, and fromFolder continues from 0.8, so the
    // reported value does not jump back between the two.
    AudioCommon::reportProgress(progressHandler, 0.0, downloadingText);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, {"ReDimNet2B6.mlmodelc/**", "config.json"}, offlineMode, std::nullopt,
        [&](double fraction) {
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction, downloadingText);
        });
    return fromFolder(folder, modelId, coreML, progressHandler);
}

// The bundle name handed to the loader comes out of decodeConfiguration, so a configuration that
// fails the comparison never yields a name to load.
std::shared_ptr<ReDimNet2SpeakerModel> ReDimNet2SpeakerModel::fromFolder(
    const fs::path& folder, const std::string& modelId, const MLXCommon::CoreMLLoader& coreML,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    AudioCommon::reportProgress(progressHandler, 0.8,
                                "Loading ReDimNet2 speaker identity model...");
    AudioCommon::AudioLog::modelLoading().info("Loading redimnet2-b6-speaker from {}",
                                               platform::pub(folder.string()));
    // Found in the registry, and named in its messages, by the bundle's stem.
    auto model = loadConfiguredBundle(
        coreML, folder, modelId,
        [](std::string_view json) { return decodeConfiguration(json).compiledModel; },
        MLXCommon::MLComputeUnits::all, std::nullopt);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return std::make_shared<ReDimNet2SpeakerModel>(std::move(model));
}

ReDimNet2SpeakerModel::ReDimNet2SpeakerModel(std::shared_ptr<MLXCommon::MLModel> model)
    : model_(std::move(model)) {}

std::vector<float> ReDimNet2SpeakerModel::embed(std::span<const float> audio,
                                                std::int64_t sampleRate) {
    return embedWithMinimum(audio, sampleRate, minimumSampleCount);
}

// Differs from embed only in the minimum. At 9600 samples the clip is repeated ten times to fill
// the network's 96000, against three times for embed's 32000.
std::vector<float> ReDimNet2SpeakerModel::embedShortUtterance(std::span<const float> audio,
                                                              std::int64_t sampleRate) {
    return embedWithMinimum(audio, sampleRate, minimumShortUtteranceSampleCount);
}

std::vector<float> ReDimNet2SpeakerModel::embedWithMinimum(std::span<const float> audio,
                                                           std::int64_t sampleRate,
                                                           std::int64_t minimum) {
    // Audio already at the network's rate skips the resampler and its copy.
    if (sampleRate == inputSampleRate) return predict(preparedAudio(audio, minimum));
    if (sampleRate < 1) {
        throw AudioModelError::invalidConfiguration(modelName,
                                                    "sample rate must be greater than zero");
    }
    // The minimum is applied to the converted samples, since it is counted at 16 kHz: 32000
    // samples at 48 kHz last only 0.67 s and become about 10667, too few for embed.
    const std::vector<float> converted =
        AudioCommon::AudioFileLoader::resampleChecked(audio, sampleRate, inputSampleRate);
    return predict(preparedAudio(converted, minimum));
}

std::vector<float> ReDimNet2SpeakerModel::preparedAudio(std::span<const float> audio,
                                                        std::int64_t minimum) {
    const auto count = static_cast<std::int64_t>(audio.size());
    // Both minimums used here are positive, so empty audio stops at this check and the modulo in
    // the tiling below never divides by zero.
    if (count < minimum) {
        throw AudioModelError::invalidConfiguration(
            modelName, "speaker identity requires at least " +
                           fixed(static_cast<double>(minimum) / inputSampleRate, 1) +
                           " seconds of clean audio (received " +
                           fixed(static_cast<double>(count) / inputSampleRate, 2) + " seconds)");
    }
    // Scans the whole clip before any cropping, so a NaN or infinity is refused even where the
    // crop would have dropped it.
    if (!std::all_of(audio.begin(), audio.end(), [](float v) { return std::isfinite(v); })) {
        throw AudioModelError::invalidConfiguration(modelName,
                                                    "audio contains a non-finite sample");
    }
    if (count == inputSampleCount) return std::vector<float>(audio.begin(), audio.end());
    if (count > inputSampleCount) {
        // Keeps the middle: for 160000 samples the start is 80000 - 48000 = 32000 and the end
        // 128000. With 96001 samples the start is 0 and the last sample is dropped.
        const auto from = audio.begin() + (count / 2 - inputSampleCount / 2);
        return std::vector<float>(from, from + inputSampleCount);
    }
    std::vector<float> tiled(static_cast<std::size_t>(inputSampleCount));
    // Repeats the clip from its start and cuts the last copy where the input is full: 40000
    // samples go in twice, followed by their first 16000.
    for (std::size_t j = 0; j < tiled.size(); ++j) tiled[j] = audio[j % audio.size()];
    return tiled;
}

// Needs exactly inputSampleCount samples, because the array's shape is fixed at 1 by 96000;
// preparedAudio and prewarm both supply that.
std::vector<float> ReDimNet2SpeakerModel::predict(const std::vector<float>& samples) {
    MLXCommon::MLFeatures outputs;
    try {
        outputs = model_->prediction(
            {{"audio", MLXCommon::MLMultiArray{{1, inputSampleCount}, samples}}});
    } catch (const std::exception& error) {
        // Runner errors are rewrapped with their description, so callers see one error type for a
        // failed prediction.
        throw AudioModelError::inferenceFailed(operation, AudioCommon::describeError(error));
    }
    std::vector<float> embedding;
    // An absent output leaves the vector empty, so it ends in the same size error as unreadable
    // data or a wrong length.
    if (auto found = outputs.find("embedding"); found != outputs.end()) {
        try {
            embedding = MLXCommon::contiguousFloats(found->second);
        } catch (const MLXCommon::MLMultiArrayError&) {
            embedding.clear();  // integer or inconsistent data: not an embedding
        }
    }
    if (static_cast<std::int64_t>(embedding.size()) != embeddingDimension) {
        throw AudioModelError::inferenceFailed(operation,
                                               "missing 192-dimensional 'embedding' output");
    }
    if (!std::all_of(embedding.begin(), embedding.end(),
                     [](float v) { return std::isfinite(v); })) {
        throw AudioModelError::inferenceFailed(operation, "model returned a non-finite embedding");
    }
    // Summed in double, where squares of finite floats cannot overflow; in float, a value near
    // 1e20 would already square to infinity.
    double squares = 0;
    for (float v : embedding) squares += static_cast<double>(v) * v;
    const double norm = std::sqrt(squares);
    // Refuses near-zero vectors as well as exact zeros, since dividing by such a norm would blow
    // rounding noise up into a seemingly valid voice.
    if (!(norm > 1e-8)) {
        throw AudioModelError::inferenceFailed(operation, "model returned a zero embedding");
    }
    // Scales to length 1: values 3 and 4 with the rest zero have norm 5 and become 0.6 and 0.8.
    for (float& v : embedding) v = static_cast<float>(v / norm);
    return embedding;
}

// The tone is built at full input length, so it goes straight to predict without the length and
// finiteness checks. The embedding is discarded, but the output checks still run and can throw.
void ReDimNet2SpeakerModel::prewarm() {
    std::vector<float> tone(static_cast<std::size_t>(inputSampleCount));
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = 0.01f * std::sin(static_cast<float>(n) * 1086.991f / 16000.0f);
    predict(tone);
}

// Divides by both norms, so the inputs need not be unit length: (1, 0) against (1, 1) gives 1 /
// 1.414, about 0.707. Opposite directions give -1.
float ReDimNet2SpeakerModel::cosineSimilarity(std::span<const float> a, std::span<const float> b) {
    if (a.empty() || b.empty() || a.size() != b.size()) return 0.0f;
    double dot = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    const double denominator = std::sqrt(aa) * std::sqrt(bb);
    // A NaN denominator also fails this comparison and yields 0, as a zero norm does.
    return denominator > 0 ? static_cast<float>(dot / denominator) : 0.0f;
}

}  // namespace ZadidiRIR
