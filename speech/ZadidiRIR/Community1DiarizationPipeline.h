#pragma once
// The offline Community-1 diarizer: 10 s windows every second, local
// speakers per window from the segmentation network, one embedding per
// local speaker, PLDA and VBx clustering across windows, and global speaker
// turns rebuilt on one frame grid. Also loads (and downloads) its bundle.

#include "AudioCommon/ModelLoader.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1PLDA.h"
#include "ZadidiRIR/DiarizationResult.h"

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

class Community1DiarizationPipeline {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/Pyannote-Community-1-CoreML";
    static constexpr std::int64_t windowStep = 16000;
    // The clustering's limit on training embeddings, as windows of audio.
    static constexpr std::size_t maxWindows = 1000;

    // Between windows: (fraction, text) -> whether to go on.
    using Progress = std::function<bool(float fraction, const std::string& status)>;
    // Per window, per frame, per local speaker.
    using Segmentations = std::vector<std::vector<std::vector<float>>>;

    // Downloads the bundle unless cached (or only looks when offline), then
    // fromLocal with its progress in 0.75 ... 1.
    static std::shared_ptr<Community1DiarizationPipeline> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const Community1Config& config = Community1Config::defaultConfig(),
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // Throws Community1Error::invalidBundle ("missing PLDA weights at …" and
    // the manifest's, PLDA reader's and networks' errors).
    static std::shared_ptr<Community1DiarizationPipeline> fromLocal(
        const std::filesystem::path& directory, const MLXCommon::CoreMLLoader& coreML,
        const Community1Config& config = Community1Config::defaultConfig(),
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    Community1DiarizationPipeline(Community1CoreMLModels models, Community1PLDA plda,
                                  const Community1Config& config);

    const Community1Config& config() const { return config_; }

    // Mono samples at any rate. A false answer of the progress callback ends
    // the run with the empty result. Throws Community1Error
    // (invalidSpeakerBounds before any network call; inference, stage
    // "pipeline", for more than maxWindows windows; the networks' and the
    // clustering's errors) or what a prediction throws.
    DiarizationResult diarize(std::span<const float> audio, std::int64_t sampleRate,
                              const Community1SpeakerBounds& speakerBounds,
                              const Progress& progressHandler = {}) const;
    // One silent window through both networks.
    void prewarm() const;

    // Window offsets in samples: one (padded) for less than a window, then
    // every second, and one more padded window for a remainder.
    static std::vector<std::int64_t> chunkStarts(std::int64_t sampleCount);
    // Window i's first global frame.
    static std::int64_t frameStart(std::int64_t window);
    // Global frames of N windows (594 for one).
    static std::int64_t frameCount(std::int64_t windows);
    // The middle of global frame g in seconds, in single precision.
    static float frameTime(std::int64_t frame);
    // Per global frame, the rounded mean number of active speakers over the
    // windows covering it (0 where none does).
    static std::vector<std::int64_t> speakerCount(const Segmentations& segmentations);
    // F rows of n 0/1 values: per frame the `count` best-scoring clusters.
    static std::vector<std::vector<float>> reconstruct(
        const Segmentations& segmentations,
        const std::vector<std::vector<std::int64_t>>& hardClusters,
        const std::vector<std::int64_t>& speakerCount, std::int64_t clusterCount);
    // Turns per speaker column, sorted by start, then speaker.
    static std::vector<AudioCommon::DiarizedSegment> toSegments(
        const std::vector<std::vector<float>>& activity);

  private:
    std::vector<float> window(std::span<const float> audio, std::int64_t start) const;

    Community1CoreMLModels models_;
    Community1PLDA plda_;
    Community1Config config_;
};

}  // namespace ZadidiRIR
