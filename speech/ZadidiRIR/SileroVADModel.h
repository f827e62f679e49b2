#pragma once
// The main road's voice activity detector: scores 16 kHz audio in 512-sample
// chunks (32 ms), carrying the last 64 samples and the recurrent state from
// chunk to chunk, on our libtorch network ("mlx") or through the model runner
// ("coreml"); offline it turns a whole buffer into speech segments. One
// caller drives a model at a time.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/VADConfig.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

class SileroVADNetwork;
class SileroChunkKernel;

enum class SileroVADEngine { mlx, coreml };

std::string_view rawValue(SileroVADEngine engine);
std::optional<SileroVADEngine> sileroVADEngineFromRawValue(std::string_view text);

class SileroVADModel final : public AudioCommon::StreamingVADProvider,
                             public AudioCommon::VoiceActivityDetectionModel,
                             public AudioCommon::ModelMemoryManageable {
  public:
    static constexpr std::int64_t chunkSamples = 512;
    static constexpr std::int64_t contextSamples = 64;
    static constexpr std::int64_t sampleRate = 16000;
    static constexpr std::string_view defaultModelId = "kestrova/Silero-VAD-v6.2.1-MLX";
    static constexpr std::string_view defaultCoreMLModelId = "kestrova/Silero-VAD-v6.2.1-CoreML";

    // The files a complete folder of the engine holds, as the model
    // provisioning checks them before an offline load.
    static std::vector<std::string> folderFiles(SileroVADEngine engine);

    // Finds or downloads the repository (default id per engine) into the
    // speech cache, or cacheDir, then loads it with fromFolder. Download,
    // cache-folder and weight errors are passed on.
    static std::shared_ptr<SileroVADModel> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML, const std::optional<std::string>& modelId = {},
        SileroVADEngine engine = SileroVADEngine::mlx,
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    // Loads a folder already in place. mlx: "model.safetensors" (the weight
    // loader's errors). coreml: the bundle "silero_vad.mlmodelc" through the
    // runner, AudioModelError::modelLoadFailed when it is missing ("CoreML
    // model not found at ...") or cannot be loaded ("Failed to load CoreML
    // model", the runner's error underneath).
    static std::shared_ptr<SileroVADModel> fromFolder(
        const std::filesystem::path& folder, SileroVADEngine engine, const std::string& modelId,
        const MLXCommon::CoreMLLoader& coreML,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    // Wraps a loaded network (engine mlx), with a fresh state.
    explicit SileroVADModel(std::shared_ptr<SileroVADNetwork> network);
    ~SileroVADModel() override;

    SileroVADEngine engine() const { return engine_; }

    std::int64_t inputSampleRate() const override { return sampleRate; }
    std::int64_t chunkSize() const override { return chunkSamples; }
    // Exactly 512 samples (anything else stops the process). The context
    // advances even when a runner prediction fails, which scores 0.
    float processChunk(std::span<const float> samples) override;
    void resetState() override;

    std::vector<AudioCommon::SpeechSegment> detectSpeech(std::span<const float> audio,
                                                         std::int64_t sampleRate) override;
    // Resamples to 16 kHz (nothing is returned when that fails), resets,
    // scores every chunk (the last padded with zeros) and binarises them
    // with the config's thresholds and durations.
    std::vector<AudioCommon::SpeechSegment> detectSpeech(std::span<const float> audio,
                                                         std::int64_t sampleRate,
                                                         const VADConfig& config);

    bool isLoaded() const override { return loaded_; }
    void unload() override;
    std::int64_t memoryFootprint() const override;

    // Runner predictions that failed since creation (each scored 0).
    std::int64_t failedPredictionCount() const { return failedPredictions_; }

  private:
    explicit SileroVADModel(std::shared_ptr<MLXCommon::MLModel> coreMLModel);

    float scoreOnNetwork(std::span<const float> input);
    float scoreOnRunner(std::span<const float> input);

    SileroVADEngine engine_;
    bool loaded_ = true;
    std::shared_ptr<SileroVADNetwork> network_;
    std::unique_ptr<SileroChunkKernel> kernel_;
    std::vector<float> h_, c_;
    bool hasState_ = false;
    std::shared_ptr<MLXCommon::MLModel> coremlModel_;
    std::optional<MLXCommon::MLMultiArray> coremlH_, coremlC_;
    std::vector<float> context_;
    std::vector<float> input_;
    std::int64_t failedPredictions_ = 0;
};

}  // namespace ZadidiRIR
