/*
 * Estimates whether a speaker has finished a turn by running a compiled model on a fixed window of
 * 128000 samples. Loading goes from the optional download through the config check to the bundle,
 * and a folder already in place joins at fromFolder. A query is converted to 16 kHz, checked and
 * cut or padded to the window, then predicted; prewarm enters at that last step with a window of
 * its own. Failures on the query path surface as exceptions rather than as a default score.
 */
#include "ZadidiRIR/SmartTurnModel.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "ZadidiRIR/BundleJson.h"
#include "ZadidiRIR/CompiledBundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;

namespace {

constexpr const char* turnModelName = "Smart Turn v3.2";
constexpr const char* turnOperation = "Smart Turn end-of-turn";

}  // namespace

// Accepts just one exact configuration, because preparedWindow and predict use fixed sizes and
// tensor names instead of the decoded values. A bundle with another window or input name is
// therefore refused at load time, not at the first prediction. Keys beyond the six read here are
// ignored.
SmartTurnModelConfiguration SmartTurnModel::decodeConfiguration(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    SmartTurnModelConfiguration configuration{
        json.at("model_type").get<std::string>(),  integerAt(json, "sample_rate"),
        integerAt(json, "window_samples"),         json.at("input_name").get<std::string>(),
        json.at("output_name").get<std::string>(), json.at("compiled_model").get<std::string>()};
    const SmartTurnModelConfiguration expected{
        "smart-turn-v3-coreml", 16000, 128000, "audio", "probability", "smart_turn.mlmodelc"};
    if (configuration != expected) {
        throw AudioModelError::invalidConfiguration(
            turnModelName, "config.json does not match the compiled turn-detection runtime");
    }
    return configuration;
}

std::shared_ptr<SmartTurnModel> SmartTurnModel::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // A given cacheDir is used as the model's own folder; no subfolder for modelId is added.
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    AudioCommon::reportProgress(progressHandler, 0.0, "Downloading Smart Turn model...");
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, {"smart_turn.mlmodelc/**", "config.json"}, offlineMode, std::nullopt,
        [&](double fraction) {
            // The download fills the first 80 percent of the progress, so a half-finished download
            // reports 0.4, and fromFolder carries on from 0.8.
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction,
                                        "Downloading Smart Turn model...");
        });
    return fromFolder(folder, modelId, coreML, progressHandler);
}

std::shared_ptr<SmartTurnModel> SmartTurnModel::fromFolder(
    const fs::path& folder, const std::string& modelId, const MLXCommon::CoreMLLoader& coreML,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading Smart Turn model...");
    // The callback does two jobs: it validates the config text and supplies the bundle's file
    // name.
    auto model = loadConfiguredBundle(
        coreML, folder, modelId,
        [](std::string_view json) { return decodeConfiguration(json).compiledModel; },
        MLXCommon::MLComputeUnits::cpuAndNeuralEngine, std::string("smart-turn-v3.2"));
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return std::make_shared<SmartTurnModel>(std::move(model));
}

SmartTurnModel::SmartTurnModel(std::shared_ptr<MLXCommon::MLModel> model)
    : model_(std::move(model)) {}

// Resampling has to come first, since the window length is counted in 16 kHz samples.
float SmartTurnModel::turnCompleteProbability(std::span<const float> audio, std::int64_t rate) {
    return predict(preparedWindow(resampled(audio, rate)));
}

std::vector<float> SmartTurnModel::resampled(std::span<const float> audio,
                                             std::int64_t rate) const {
    if (rate == sampleRate) return std::vector<float>(audio.begin(), audio.end());
    // This has to precede the length calculation: a rate of -8000 would give a negative length,
    // which cannot be converted to an unsigned size.
    if (rate <= 0) {
        throw AudioModelError::invalidConfiguration(turnModelName,
                                                    "sample rate must be greater than zero");
    }
    // 8 s plus rate/16000 s of source audio is enough for the resampler's
    // edge once converted.
    const auto kept = static_cast<std::size_t>(static_cast<double>(rate) *
                                               (static_cast<double>(windowSamples) + rate) /
                                               static_cast<double>(sampleRate));
    // Only the newest audio matters, so older samples are dropped before the costly conversion. At
    // 48000 Hz, 48000 * (128000 + 48000) / 16000 keeps 528000 samples, or 11 s; preparedWindow
    // later cuts the converted audio to its last 8 s.
    if (audio.size() > kept) audio = audio.last(kept);
    return AudioCommon::AudioFileLoader::resampleChecked(audio, rate, sampleRate);
}

std::vector<float> SmartTurnModel::preparedWindow(std::vector<float> audio) const {
    // The check runs before the cut, so at 16 kHz a bad sample older than the last 8 s also
    // rejects the query. Empty audio passes and becomes a window of pure silence.
    if (!std::all_of(audio.begin(), audio.end(), [](float v) { return std::isfinite(v); })) {
        throw AudioModelError::invalidConfiguration(turnModelName,
                                                    "audio contains a non-finite sample");
    }
    const auto size = static_cast<std::size_t>(windowSamples);
    if (audio.size() == size) return audio;
    if (audio.size() > size) {
        return std::vector<float>(audio.end() - static_cast<std::ptrdiff_t>(size), audio.end());
    }
    // Zeros first, so the most recent sample is always the window's last.
    std::vector<float> window(size - audio.size(), 0.0f);
    // 3 s of audio, 48000 samples, ends up behind 80000 zeros.
    window.insert(window.end(), audio.begin(), audio.end());
    return window;
}

float SmartTurnModel::predict(const std::vector<float>& window) {
    MLXCommon::MLFeatures outputs;
    // Whatever standard exception the runner throws is rethrown as inferenceFailed with its
    // description, so callers handle one error type for a failed prediction.
    try {
        outputs =
            model_->prediction({{"audio", MLXCommon::MLMultiArray{{1, windowSamples}, window}}});
    } catch (const std::exception& error) {
        throw AudioModelError::inferenceFailed(turnOperation, AudioCommon::describeError(error));
    }
    auto found = outputs.find("probability");
    // The consistency and count checks guard the front() calls below, which need at least one
    // element.
    if (found == outputs.end() || !found->second.isConsistent() ||
        found->second.elementCount() < 1) {
        throw AudioModelError::inferenceFailed(turnOperation, "missing 'probability' output");
    }
    const MLXCommon::MLMultiArray& array = found->second;
    const float p =
        array.isFloat() ? array.floats().front() : static_cast<float>(array.ints().front());
    // Must come before the clamp, which would turn an infinity into a plausible 0 or 1 and let NaN
    // through.
    if (!std::isfinite(p)) {
        throw AudioModelError::inferenceFailed(turnOperation,
                                               "model returned a non-finite probability");
    }
    return std::clamp(p, 0.0f, 1.0f);
}

void SmartTurnModel::prewarm() {
    std::vector<float> window(static_cast<std::size_t>(windowSamples), 0.0f);
    // Sample 112000 is where the last of the 8 seconds begins; 1086.991 is 2 * pi * 173, the
    // tone's angular frequency.
    for (std::size_t i = 112000; i < window.size(); ++i) {
        window[i] = 0.05f * std::sin(static_cast<float>(i) * 1086.991f / 16000.0f);
    }
    // The score is discarded, but a failed prediction still throws to the caller of prewarm.
    predict(window);
}

}  // namespace ZadidiRIR
