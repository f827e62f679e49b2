#pragma once
// The ReDimNet2-B6 speaker-identity model: 16 kHz speech becomes a
// 192-value unit-length voice vector. The network exists only as a compiled
// bundle, run through the model runner, and always sees exactly 6 s: shorter
// audio is tiled, longer audio centre-cropped.

#include "AudioCommon/ModelLoader.h"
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

// The bundle's "config.json"; every key is required, with the one value the
// compiled runtime has.
struct ReDimNet2ModelConfiguration {
    std::string modelType;                // "model_type": "redimnet2-b6-speaker-coreml"
    std::int64_t sampleRate = 0;          // "sample_rate": 16000
    std::int64_t inputSamples = 0;        // "input_samples": 96000
    std::int64_t embeddingDimension = 0;  // "embedding_dimension": 192
    std::string inputName;                // "input_name": "audio"
    std::string outputName;               // "output_name": "embedding"
    std::string compiledModel;            // "compiled_model": "ReDimNet2B6.mlmodelc"

    friend bool operator==(const ReDimNet2ModelConfiguration&,
                           const ReDimNet2ModelConfiguration&) = default;
};

class ReDimNet2SpeakerModel {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/ReDimNet2-B6-CoreML";
    static constexpr std::int64_t inputSampleRate = 16000;
    static constexpr std::int64_t inputSampleCount = 96000;
    static constexpr std::int64_t minimumSampleCount = 32000;
    static constexpr std::int64_t minimumShortUtteranceSampleCount = 9600;
    static constexpr std::int64_t embeddingDimension = 192;

    // Finds or downloads the bundle and its "config.json", then fromFolder.
    // Download errors pass through.
    static std::shared_ptr<ReDimNet2SpeakerModel> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // AudioModelError::modelLoadFailed: "Missing or incompatible
    // config.json" (the reading, decoding or mismatch error underneath),
    // "Core ML model not found at <path>", or "Failed to load compiled Core
    // ML model" (the runner's error underneath; on this platform no network
    // is registered for the bundle).
    static std::shared_ptr<ReDimNet2SpeakerModel> fromFolder(
        const std::filesystem::path& folder, const std::string& modelId,
        const MLXCommon::CoreMLLoader& coreML,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // Throws what the JSON reader throws (malformed, a missing key, a value
    // of the wrong JSON type) and AudioModelError::invalidConfiguration when
    // a value differs from the compiled runtime's.
    static ReDimNet2ModelConfiguration decodeConfiguration(std::string_view json);

    explicit ReDimNet2SpeakerModel(std::shared_ptr<MLXCommon::MLModel> model);

    // 192 unit-length values from at least 2 s (embed) or 0.6 s
    // (embedShortUtterance) of audio after resampling. Throws
    // AudioModelError: invalidConfiguration for a rate below 1, too little
    // audio or a non-finite sample; inferenceFailed for a failed prediction
    // or an unusable output. Resampling errors pass through.
    std::vector<float> embed(std::span<const float> audio, std::int64_t sampleRate);
    std::vector<float> embedShortUtterance(std::span<const float> audio, std::int64_t sampleRate);
    // One prediction on a quiet 173 Hz tone; errors pass through.
    void prewarm();

    // 0 when either is empty or the lengths differ or a norm is zero.
    static float cosineSimilarity(std::span<const float> a, std::span<const float> b);
    // The 96000 samples the network sees; the errors of the length and
    // finiteness checks, in that order.
    static std::vector<float> preparedAudio(std::span<const float> audio,
                                            std::int64_t minimumSampleCount);

  private:
    std::vector<float> embedWithMinimum(std::span<const float> audio, std::int64_t sampleRate,
                                        std::int64_t minimum);
    std::vector<float> predict(const std::vector<float>& samples);

    std::shared_ptr<MLXCommon::MLModel> model_;
};

}  // namespace ZadidiRIR
