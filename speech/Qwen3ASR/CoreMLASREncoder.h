#pragma once
// The recognizer's audio encoder as one fixed-shape runner bundle: 3000 mel
// frames in (the real count beside them), one embedding per audio token out
// with the count of real ones. Longer audio is refused; callers segment it.

#include "AudioCommon/ModelLoader.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/MLModel.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace at {
class Tensor;
}

namespace Qwen3ASR {

class CoreMLASREncoder {
  public:
    static constexpr const char* defaultModelId = "kestrova/Qwen3-ASR-CoreML";
    static constexpr std::int64_t paddedMelLength = 3000;
    static constexpr std::int64_t paddedAudioTokens = 390;

    struct EncodedAudio {
        MLXCommon::MLMultiArray embeddings;  // as the bundle gave it, padding included
        std::int64_t outputLength = 0;       // leading rows that carry audio
    };

    // What encodeRaw's errors say: the aligner runs a bundle of the same
    // shape under its own texts.
    struct ErrorTexts {
        std::string operation;
        // The reason for audio of `frames` mel frames, more than 3000.
        std::string (*tooLong)(std::int64_t frames);
        std::string missingEmbeddings;
        std::string missingLength;
    };
    static const ErrorTexts recognizerTexts;

    explicit CoreMLASREncoder(std::shared_ptr<MLXCommon::MLModel> model,
                              ErrorTexts texts = recognizerTexts);

    // "encoder.mlmodelc" of the folder through the runner;
    // AudioModelError::modelLoadFailed when it is missing.
    static std::unique_ptr<CoreMLASREncoder> load(const std::filesystem::path& folder,
                                                  MLXCommon::MLComputeUnits computeUnits,
                                                  const MLXCommon::CoreMLLoader& loader);
    static std::unique_ptr<CoreMLASREncoder> fromPretrained(
        const MLXCommon::CoreMLLoader& loader, const std::string& modelId = defaultModelId,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::all,
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    void warmUp();
    // Features [melBins, frames] -> embeddings as float32 in the output's
    // shape, and the real row count.
    std::pair<at::Tensor, std::int64_t> encode(const at::Tensor& features);
    EncodedAudio encode(const MelFeatures& melFeatures);
    EncodedAudio encode(std::span<const float> melData, std::int64_t melBins,
                        std::int64_t timeFrames);
    // melData holds melBins rows of realFrames values. Throws
    // AudioModelError::inferenceFailed (the texts' operation) for more than
    // 3000 frames (before the runner is called), for missing outputs, and for
    // data that cannot hold the frames. The real row count is clamped to the
    // rows the output has.
    EncodedAudio encodeRaw(std::span<const float> melData, std::int64_t melBins,
                           std::int64_t realFrames);
    // Float16/32/64 to a float32 tensor of the same shape; integer data
    // throws inferenceFailed naming its raw type.
    static at::Tensor multiArrayToMLXArray(const MLXCommon::MLMultiArray& array);

  private:
    std::shared_ptr<MLXCommon::MLModel> model_;
    ErrorTexts texts_;
};

}  // namespace Qwen3ASR
