#pragma once
// The end-of-turn model: given the audio of a speaker's turn up to a pause,
// how likely the speaker has finished. The network takes the last 8 s of
// 16 kHz waveform and exists only as a compiled bundle, run through the model
// runner.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

// The bundle's "config.json"; every key is required.
struct SmartTurnModelConfiguration {
    std::string modelType;           // "model_type": "smart-turn-v3-coreml"
    std::int64_t sampleRate = 0;     // "sample_rate": 16000
    std::int64_t windowSamples = 0;  // "window_samples": 128000
    std::string inputName;           // "input_name": "audio"
    std::string outputName;          // "output_name": "probability"
    std::string compiledModel;       // "compiled_model": "smart_turn.mlmodelc"

    friend bool operator==(const SmartTurnModelConfiguration&,
                           const SmartTurnModelConfiguration&) = default;
};

class SmartTurnModel final : public AudioCommon::TurnCompletionProvider {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/Smart-Turn-v3.2-CoreML";
    static constexpr std::int64_t sampleRate = 16000;
    static constexpr std::int64_t windowSeconds = 8;
    static constexpr std::int64_t windowSamples = 128000;
    static constexpr float defaultThreshold = 0.5f;

    // Finds or downloads the bundle and its "config.json", then fromFolder.
    static std::shared_ptr<SmartTurnModel> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    // Loads a folder already in place; AudioModelError::modelLoadFailed for a
    // missing or incompatible "config.json", a missing bundle, or a bundle
    // the runner cannot load (its error underneath).
    static std::shared_ptr<SmartTurnModel> fromFolder(
        const std::filesystem::path& folder, const std::string& modelId,
        const MLXCommon::CoreMLLoader& coreML,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    // Throws what the JSON reader throws for malformed JSON, a missing key or
    // a value of the wrong type, and AudioModelError::invalidConfiguration
    // when a value differs from the compiled runtime's.
    static SmartTurnModelConfiguration decodeConfiguration(std::string_view json);

    explicit SmartTurnModel(std::shared_ptr<MLXCommon::MLModel> model);

    // In [0, 1]. Throws AudioModelError (a rate of 0 or less, a non-finite
    // sample, a failed or unusable prediction) or the resampler's error.
    float turnCompleteProbability(std::span<const float> audio, std::int64_t sampleRate) override;

    // One prediction on a synthetic window (a quiet 173 Hz tone in the last
    // second), so the first real query does not pay the start-up cost.
    void prewarm();

  private:
    std::vector<float> resampled(std::span<const float> audio, std::int64_t rate) const;
    std::vector<float> preparedWindow(std::vector<float> audio) const;
    float predict(const std::vector<float>& window);

    std::shared_ptr<MLXCommon::MLModel> model_;
};

}  // namespace ZadidiRIR
