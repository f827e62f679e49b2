#pragma once
// An offline voice activity detector: 80-bin log-mel features, a compiled
// network (through the model runner) giving one speech probability per
// 10 ms frame, a short moving average, a threshold, and the removal of short
// runs and short gaps. Lengths are compared in whole frames.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/KaldiFbankExtractor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

class FireRedVADModel final : public AudioCommon::VoiceActivityDetectionModel {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/FireRedVAD-CoreML";
    // Frames per network run (60 s), so the input stays bounded.
    static constexpr std::int64_t framesPerRun = 6000;

    // Settings; change them only while no detection runs.
    float speechThreshold = 0.4f;       // smoothed probability at least this is speech
    std::int64_t smoothWindowSize = 5;  // frames in the moving average
    float minSpeechDuration = 0.2f;     // seconds; shorter runs are dropped
    float minSilenceDuration = 0.2f;    // seconds; shorter gaps are closed

    // Finds or downloads "fireredvad.mlmodelc" (with "config.json" and
    // "cmvn.json", which are not read), then loads it. The runner's error
    // is passed on.
    static std::shared_ptr<FireRedVADModel> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // The same from a folder in place; the error's model id is the path.
    static std::shared_ptr<FireRedVADModel> fromLocal(const std::filesystem::path& path,
                                                      const MLXCommon::CoreMLLoader& coreML);

    explicit FireRedVADModel(std::shared_ptr<MLXCommon::MLModel> coremlModel);

    std::int64_t inputSampleRate() const override { return KaldiFbankExtractor::sampleRate; }
    // Never fails: audio that cannot be brought to 16 kHz, or shorter than a
    // frame, gives no segments.
    std::vector<AudioCommon::SpeechSegment> detectSpeech(std::span<const float> audio,
                                                         std::int64_t sampleRate) override;
    // 80 values per frame; a trailing incomplete frame is ignored. A run the
    // network fails on counts as non-speech for its span.
    std::vector<AudioCommon::SpeechSegment> detectSpeechFromFeatures(
        std::span<const float> features);

  private:
    static std::shared_ptr<FireRedVADModel> load(const std::filesystem::path& folder,
                                                 const std::string& modelId,
                                                 const MLXCommon::CoreMLLoader& coreML);
    std::optional<std::vector<float>> run(std::span<const float> features, std::int64_t frames);

    std::shared_ptr<MLXCommon::MLModel> coremlModel_;
    KaldiFbankExtractor featureExtractor_;
};

}  // namespace ZadidiRIR
