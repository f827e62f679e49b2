#pragma once
// The second end-to-end diarizer over either of its backends: an offline
// pass that cuts a recording's mel spectrogram into chunks of a caller-chosen
// size, packs speaker cache, FIFO and chunk into the head's fixed input and
// carries speakers across chunks with the streaming state; the streaming
// sessions it makes; and the loaders of both artifacts.

#include "AudioCommon/ModelLoader.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/DiarizationResult.h"
#include "ZadidiRIR/Nemotron3Artifact.h"
#include "ZadidiRIR/SortformerConfig.h"
#include "ZadidiRIR/SortformerMelExtractor.h"
#include "ZadidiRIR/SortformerStateUpdater.h"
#include "ZadidiRIR/SortformerStreamingState.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

class Nemotron3StreamingSession;

class Nemotron3Diarizer {
  public:
    static constexpr std::string_view defaultCoreMLModelId =
        "kestrova/Nemotron-3-Diarization-100M-CoreML-INT8";
    static constexpr std::string_view defaultMLXModelId =
        "kestrova/Nemotron-3-Diarization-100M-MLX-INT8";
    // Chunk geometry in encoder frames (80 ms each).
    static constexpr std::int64_t maxCoreEncoderFrames = 340;
    static constexpr std::int64_t maxRightContextEncoderFrames = 40;

    static DiarizationResult emptyResult() { return {}; }

    // Finds or downloads the artifact into the model folder (cacheDir, else
    // the speech cache's folder for the id), then loads it. Progress: 0.0 and
    // the download scaled by 0.8, 0.8 while loading, 1.0 "Ready". Every
    // failure is thrown; on this platform the compiled graphs have no
    // network, so the Core ML loaders fail with the backend's load error.
    static std::shared_ptr<Nemotron3Diarizer> fromCoreMLPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultCoreMLModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::all,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    static std::shared_ptr<Nemotron3Diarizer> fromMLXPretrained(
        const std::string& modelId = std::string(defaultMLXModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // An artifact folder already in place; no download, no progress.
    static std::shared_ptr<Nemotron3Diarizer> fromCoreMLDirectory(
        const MLXCommon::CoreMLLoader& coreML, const std::filesystem::path& directory,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::all);
    static std::shared_ptr<Nemotron3Diarizer> fromMLXDirectory(
        const std::filesystem::path& directory);

    explicit Nemotron3Diarizer(std::shared_ptr<Nemotron3InferenceBackend> backend);
    ~Nemotron3Diarizer();

    const SortformerConfig& config() const { return config_; }

    // Audio at any rate (resampled to 16 kHz). Geometry outside 1 ... 340
    // core or 0 ... 40 right-context frames is invalidConfiguration before
    // any work; backend and shape failures are thrown. No audio, or too
    // little for one mel frame, gives the empty result without a backend
    // call.
    DiarizationResult diarize(std::span<const float> audio, std::int64_t sampleRate,
                              const DiarizationConfig& config, std::int64_t coreEncoderFrames,
                              std::int64_t rightContextEncoderFrames);

    struct FrameProbabilities {
        std::vector<float> probs;  // 8 speakers per 10 ms frame
        std::int64_t samples = 0;  // at 16 kHz
    };
    // The offline pass up to the confirmed probabilities.
    FrameProbabilities frameProbabilities(std::span<const float> audio, std::int64_t sampleRate,
                                          std::int64_t coreEncoderFrames,
                                          std::int64_t rightContextEncoderFrames);

    // A session on the same backend; the geometry as in diarize, with the
    // session's own text.
    std::unique_ptr<Nemotron3StreamingSession> makeStreamingSession(
        std::int64_t coreEncoderFrames, std::int64_t rightContextEncoderFrames) const;
    // Empties this diarizer's own speaker cache and FIFO.
    void resetState() { state_.reset(); }

  private:
    std::shared_ptr<Nemotron3InferenceBackend> backend_;
    SortformerConfig config_;
    SortformerMelExtractor melExtractor_;
    SortformerStreamingState state_;
    SortformerStateUpdater updater_;
};

}  // namespace ZadidiRIR
