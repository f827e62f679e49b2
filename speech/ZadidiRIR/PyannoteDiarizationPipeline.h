#pragma once
// The older offline diarizer: the segmentation network finds up to three
// local speakers in overlapping 10 s windows (eight windows per network
// call), the speaker-embedding model embeds each local speaker's clean
// (non-overlapped) speech, cosine agglomerative clustering links local
// speakers across windows, and each window contributes the turns of the
// stretch it owns. An optional voice-activity pass drops turns that are
// mostly silence. Speaker extraction returns the turns of the speaker
// closest to a given voice.
//
// Segmentation frames are taken as 10/589 s apart (589 frames per 10 s
// window), although the network's own step is 0.016875 s; turn times follow
// that grid.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/DiarizationResult.h"
#include "ZadidiRIR/WeSpeakerModel.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZadidiRIR {

// 0/1 activity of the three local speakers, one value per frame each.
using PyannoteWindowActivity = std::array<std::vector<float>, 3>;

// The segmentation network: `windows` windows of `windowSamples` samples,
// back to back, in one call.
class PyannoteSegmenter {
  public:
    virtual ~PyannoteSegmenter() = default;
    virtual std::vector<PyannoteWindowActivity> hardActivity(std::span<const float> batch,
                                                             std::int64_t windows,
                                                             std::int64_t windowSamples) = 0;
};

// One speaker's audio to a 256-value voice embedding.
class PyannoteEmbedder {
  public:
    virtual ~PyannoteEmbedder() = default;
    virtual std::vector<float> embed(std::span<const float> audio, std::int64_t sampleRate) = 0;
};

// Audio to its speech regions, with the filter's settings.
class PyannoteSpeechDetector {
  public:
    virtual ~PyannoteSpeechDetector() = default;
    virtual std::vector<AudioCommon::SpeechSegment> detectSpeech(std::span<const float> audio,
                                                                 std::int64_t sampleRate) = 0;
};

// Fraction and status; false ends the run with the empty result.
using PyannoteProgress = std::function<bool(float fraction, const std::string& status)>;

class PyannoteDiarizationPipeline final : public AudioCommon::SpeakerExtractionCapable {
  public:
    static constexpr std::string_view defaultSegmentationModelId =
        "kestrova/Pyannote-Segmentation-MLX";
    static constexpr std::string_view vadFilterModelId = "kestrova/Silero-VAD-v6.2.1-MLX";
    static constexpr std::int64_t windowsPerBatch = 8;
    static constexpr std::int64_t localSpeakers = 3;
    static constexpr std::int64_t embeddingDimension = 256;
    static constexpr float minimumSpeechCoverage = 0.5f;

    // Segmentation weights ("model.safetensors" of segModelId), the
    // speaker-embedding model (embModelId, else the engine's default
    // repository) and, with useVADFilter, the Silero model on the tensor
    // engine. Folders lie under cacheBaseDir when given. Progress: 0.0 to
    // 0.3 segmentation, to 0.7 embedding, to 0.95 the filter, 1.0 "Ready".
    // Throws the downloader's, weight loaders' and model loaders' errors (a
    // folder without "model.safetensors": WeightLoadingError::noWeightsFound).
    static std::shared_ptr<PyannoteDiarizationPipeline> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& segModelId = std::string(defaultSegmentationModelId),
        const std::optional<std::string>& embModelId = {},
        WeSpeakerEngine embeddingEngine = WeSpeakerEngine::mlx, bool useVADFilter = false,
        const std::optional<std::filesystem::path>& cacheBaseDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    // The speech detector may be null (no filter). Rate: the segmentation's.
    PyannoteDiarizationPipeline(std::shared_ptr<PyannoteSegmenter> segmenter,
                                std::shared_ptr<PyannoteEmbedder> embedder,
                                std::shared_ptr<PyannoteSpeechDetector> speechDetector,
                                std::int64_t sampleRate = 16000);

    std::int64_t inputSampleRate() const override { return sampleRate_; }
    // The embedding model a pretrained pipeline was loaded with; null for
    // one built on other embedders.
    const std::shared_ptr<WeSpeakerModel>& embeddingModel() const { return embeddingModel_; }
    bool hasVADFilter() const { return speechDetector_ != nullptr; }

    // Never throws for bad input: no samples, a false answer of the
    // callback, no speech under the filter or no usable embedding give the
    // empty result.
    DiarizationResult diarize(std::span<const float> audio, std::int64_t sampleRate,
                              const DiarizationConfig& config,
                              const PyannoteProgress& progressHandler = {});
    // The turns of the speaker whose centroid is most similar to the target,
    // however far it is.
    std::vector<AudioCommon::SpeechSegment> extractSpeaker(std::span<const float> audio,
                                                           std::int64_t sampleRate,
                                                           std::span<const float> targetEmbedding,
                                                           const DiarizationConfig& config);

    // With DiarizationConfig::defaultConfig().
    std::vector<AudioCommon::DiarizedSegment> diarize(std::span<const float> audio,
                                                      std::int64_t sampleRate) override;
    std::vector<AudioCommon::SpeechSegment> extractSpeaker(
        std::span<const float> audio, std::int64_t sampleRate,
        std::span<const float> targetEmbedding) override;

    // Window bounds in samples for `samples` of input: one window (0, N)
    // when N fits, else every `step` while the window fits, plus one aligned
    // to the end when the last of those ends before N.
    static std::vector<std::pair<std::int64_t, std::int64_t>> windowBounds(
        std::int64_t samples, std::int64_t windowLength, std::int64_t step);
    // 10/589 s.
    static float frameDuration();

  private:
    DiarizationResult windowedPass(std::span<const float> samples, const DiarizationConfig& config,
                                   const std::vector<AudioCommon::SpeechSegment>* speechMask,
                                   const PyannoteProgress& progressHandler);

    std::shared_ptr<PyannoteSegmenter> segmenter_;
    std::shared_ptr<PyannoteEmbedder> embedder_;
    std::shared_ptr<PyannoteSpeechDetector> speechDetector_;
    std::shared_ptr<WeSpeakerModel> embeddingModel_;
    std::int64_t sampleRate_;
};

}  // namespace ZadidiRIR
