#pragma once
// A whole-buffer voice activity detector over the segmentation network:
// overlapping windows (10 s every second by default), speech probability
// 1 − P(nobody) per frame, averaged across windows and binarised.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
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

class SegmentationModel;

class PyannoteVADModel final : public AudioCommon::VoiceActivityDetectionModel,
                               public AudioCommon::ModelMemoryManageable {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/Pyannote-Segmentation-MLX";

    // Downloads "model.safetensors" unless cached, then fromFolder.
    static std::shared_ptr<PyannoteVADModel> fromPretrained(
        const std::string& modelId = std::string(defaultModelId),
        const VADConfig& vadConfig = VADConfig::defaultConfig(),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // Throws AudioModelError::invalidConfiguration for windows or steps
    // shorter than one sample, and the weight loader's errors.
    static std::shared_ptr<PyannoteVADModel> fromFolder(
        const std::filesystem::path& folder, const VADConfig& vadConfig,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    PyannoteVADModel(std::shared_ptr<SegmentationModel> model, const VADConfig& vadConfig);
    ~PyannoteVADModel() override;

    const VADConfig& vadConfig() const { return vadConfig_; }
    const SegmentationConfig& segConfig() const { return SegmentationConfig::defaultConfig(); }

    std::int64_t inputSampleRate() const override { return segConfig().sampleRate(); }
    // Never throws: audio that cannot be brought to 16 kHz gives nothing.
    std::vector<AudioCommon::SpeechSegment> detectSpeech(std::span<const float> audio,
                                                         std::int64_t sampleRate) override;

    bool isLoaded() const override { return loaded_; }
    void unload() override;
    std::int64_t memoryFootprint() const override;

  private:
    std::shared_ptr<SegmentationModel> model_;
    VADConfig vadConfig_;
    bool loaded_ = true;
};

}  // namespace ZadidiRIR
