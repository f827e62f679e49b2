#pragma once
// End-to-end speaker diarization with the streaming network: the offline
// pass over a whole recording (chunk after chunk over the speaker cache and
// FIFO), the loaders of the compiled bundle, and the binarisation that
// turns frame probabilities into merged, renumbered speaker turns (shared
// with the live session and the other end-to-end diarizer).

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/DiarizationResult.h"
#include "ZadidiRIR/SortformerConfig.h"
#include "ZadidiRIR/SortformerCoreMLModel.h"
#include "ZadidiRIR/SortformerMelExtractor.h"
#include "ZadidiRIR/SortformerStateUpdater.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

class SortformerStreamingSession;

// Chunk geometry in mel frames: subsamplingFactor x each truncated length.
struct SortformerChunkGeometry {
    std::int64_t chunk = 0;
    std::int64_t left = 0;
    std::int64_t right = 0;

    explicit SortformerChunkGeometry(const SortformerConfig& config);
};

// Speaker turns with ids 0 … n − 1 and the model slot behind each id.
struct SortformerSpeakerTurns {
    std::vector<AudioCommon::DiarizedSegment> segments;
    std::vector<std::int64_t> modelSlots;  // modelSlots[id], ascending
};

// Fraction in (0, 1] and a status text; false cancels the pass.
using SortformerProgress = std::function<bool(float fraction, const std::string& status)>;

class SortformerDiarizer final : public AudioCommon::SpeakerDiarizationModel {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/Sortformer-Diarization-CoreML";
    static constexpr std::string_view ultraStreamingModelId =
        "kestrova/Ultra-Sortformer-Diarization-CoreML";

    // Finds or downloads the repository ("config.json", not read, and the
    // bundle folder named by the configuration), then fromFolder. Cache and
    // download errors pass on unchanged.
    static std::shared_ptr<SortformerDiarizer> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const SortformerConfig& config = SortformerConfig::defaultConfig(),
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // The same download and load; the diarizer is dropped.
    static void preload(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const SortformerConfig& config = SortformerConfig::defaultConfig(),
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // Loads the bundle of a folder already in place: modelLoadFailed with
    // "CoreML model not found at <path>" when it is missing, or "Failed to
    // load CoreML model" with the runner's error underneath.
    static std::shared_ptr<SortformerCoreMLModel> loadModel(
        const MLXCommon::CoreMLLoader& coreML, const std::filesystem::path& folder,
        const std::string& modelId, const SortformerConfig& config,
        MLXCommon::MLComputeUnits computeUnits,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    static std::shared_ptr<SortformerDiarizer> fromFolder(
        const MLXCommon::CoreMLLoader& coreML, const std::filesystem::path& folder,
        const std::string& modelId, const SortformerConfig& config,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // Whether this build has a network for the configuration's bundle, so a
    // missing diarizer can be reported before a recording starts.
    static bool isAvailable(const MLXCommon::CoreMLLoader& coreML, const SortformerConfig& config,
                            const std::string& modelId = std::string(defaultModelId));

    SortformerDiarizer(std::shared_ptr<SortformerCoreMLModel> model,
                       const SortformerConfig& config);

    const SortformerConfig& config() const { return config_; }
    std::int64_t inputSampleRate() const override { return config_.sampleRate; }
    void resetState() { state_.reset(); }
    std::unique_ptr<SortformerStreamingSession> makeStreamingSession() const;

    // The offline pass. A failed chunk keeps its span as non-speech (so
    // later turns keep their times) and is logged; cancellation by the
    // handler gives the empty result.
    DiarizationResult diarize(std::span<const float> audio, std::int64_t sampleRate,
                              const DiarizationConfig& config,
                              const SortformerProgress& progressHandler = {});
    // With DiarizationConfig::defaultConfig() (offset 0.3), segments only.
    std::vector<AudioCommon::DiarizedSegment> diarize(std::span<const float> audio,
                                                      std::int64_t sampleRate) override;

    struct FrameProbabilities {
        std::vector<float> probs;  // maxSpeakers per 80 ms frame
        std::int64_t samples = 0;  // at the model's rate
    };
    // The offline pass up to the probabilities; nothing when cancelled.
    std::optional<FrameProbabilities> frameProbabilities(
        std::span<const float> audio, std::int64_t sampleRate,
        const SortformerProgress& progressHandler = {});

    static std::vector<AudioCommon::DiarizedSegment> binarize(std::span<const float> probs,
                                                              std::int64_t frameCount,
                                                              float audioDuration,
                                                              const SortformerConfig& config,
                                                              const DiarizationConfig& thresholds);
    static SortformerSpeakerTurns binarizeWithSlots(std::span<const float> probs,
                                                    std::int64_t frameCount, float audioDuration,
                                                    const SortformerConfig& config,
                                                    const DiarizationConfig& thresholds);
    // Turns renumbered 0 … n − 1 in ascending slot order, keeping their
    // order and times, with the slot behind each new id.
    static SortformerSpeakerTurns withSlots(
        const std::vector<AudioCommon::DiarizedSegment>& segments);
    // A model value as a probability: [0, 1] as is, values within 0.001 of
    // that range clamped into it, anything further out read as a logit.
    static float probabilityOf(float value);
    // Rows a chunk of `chunkLength` mel frames (lo and ro of them context)
    // confirms: what stands for a chunk the model could not run.
    static std::int64_t coreFrames(const SortformerConfig& config, std::int64_t chunkLength,
                                   std::int64_t leftOffset, std::int64_t rightOffset);
    // Encoder frames of context, as the state update takes them.
    static std::int64_t leftContextFrames(const SortformerConfig& config, std::int64_t leftOffset);
    static std::int64_t rightContextFrames(const SortformerConfig& config,
                                           std::int64_t rightOffset);

  private:
    std::shared_ptr<SortformerCoreMLModel> model_;
    SortformerConfig config_;
    SortformerMelExtractor melExtractor_;
    SortformerStreamingState state_;
    SortformerStateUpdater updater_;
};

}  // namespace ZadidiRIR
