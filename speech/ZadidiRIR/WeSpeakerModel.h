#pragma once
// The WeSpeaker ResNet34 speaker-embedding model: 16 kHz audio of one
// speaker becomes a 256-value unit-length voice embedding, either on the
// libtorch network or on a compiled bundle behind the model runner. Both
// engines take the same filterbank features.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "RawValue/RawValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

class MelFeatureExtractor;
class WeSpeakerNetwork;

enum class WeSpeakerEngine { mlx, coreml };

constexpr auto rawValueTable(WeSpeakerEngine) {
    return platform::rawValues<WeSpeakerEngine>(
        {{WeSpeakerEngine::mlx, "mlx"}, {WeSpeakerEngine::coreml, "coreml"}});
}
using platform::fromRawValue;
using platform::rawValue;

class WeSpeakerModel final : public AudioCommon::SpeakerEmbeddingModel,
                             public AudioCommon::ModelMemoryManageable {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/WeSpeaker-ResNet34-LM-MLX";
    static constexpr std::string_view defaultCoreMLModelId =
        "kestrova/WeSpeaker-ResNet34-LM-CoreML";
    // The fixed input lengths of the compiled bundle, in frames.
    static constexpr std::int64_t coreMLLengths[] = {20,  50,  100,  200,  300,
                                                     500, 750, 1000, 1500, 2000};

    // Finds or downloads the engine's repository (modelId none: the
    // engine's default) and loads it. Throws the downloader's errors,
    // WeightLoadingError, or AudioModelError::modelLoadFailed for a missing
    // or unloadable "wespeaker.mlmodelc".
    static std::shared_ptr<WeSpeakerModel> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML, const std::optional<std::string>& modelId = {},
        WeSpeakerEngine engine = WeSpeakerEngine::mlx,
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    explicit WeSpeakerModel(std::shared_ptr<WeSpeakerNetwork> network);
    explicit WeSpeakerModel(std::shared_ptr<MLXCommon::MLModel> coremlModel);
    ~WeSpeakerModel() override;

    WeSpeakerEngine engine() const { return engine_; }
    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t embeddingDimension() const override { return 256; }

    // 256 values; never throws: audio that cannot be brought to 16 kHz, no
    // audio, or a failed compiled prediction give 256 zeros. Asking the
    // libtorch engine after unload() is a programming error.
    std::vector<float> embed(std::span<const float> audio, std::int64_t sampleRate) override;
    // Row-major nFrames x 80 features through the compiled bundle: padded
    // with zeros or cut to the smallest fixed length that holds them, sent
    // as half precision "mel" [1, L, 80]; the first 256 values of
    // "embedding" normalised. Throws AudioModelError::inferenceFailed or the
    // prediction's error.
    std::vector<float> embedCoreML(std::span<const float> melSpec, std::int64_t nFrames);

    // 0 for an empty first vector, different lengths or a zero norm.
    static float cosineSimilarity(std::span<const float> a, std::span<const float> b);
    // The fixed length the compiled bundle takes for this many frames.
    static std::int64_t coreMLLength(std::int64_t nFrames);

    bool isLoaded() const override { return loaded_; }
    void unload() override;
    // The network's parameter bytes while loaded; the compiled bundle counts 0.
    std::int64_t memoryFootprint() const override;

  private:
    WeSpeakerEngine engine_;
    bool loaded_ = true;
    std::shared_ptr<WeSpeakerNetwork> network_;
    std::unique_ptr<MelFeatureExtractor> melExtractor_;
    std::shared_ptr<MLXCommon::MLModel> coremlModel_;
};

}  // namespace ZadidiRIR
