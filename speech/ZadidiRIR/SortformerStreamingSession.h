#pragma once
// Live diarization of one track: samples are pushed as they arrive, every
// chunk whose right context has come is run through the model with the
// speaker cache and FIFO, and each push returns the speaker turns of all
// frames confirmed so far. One caller at a time; nothing is locked.

#include "AudioCommon/ModelLoader.h"
#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/DiarizationResult.h"
#include "ZadidiRIR/SortformerConfig.h"
#include "ZadidiRIR/SortformerCoreMLModel.h"
#include "ZadidiRIR/SortformerDiarizer.h"
#include "ZadidiRIR/SortformerMelExtractor.h"
#include "ZadidiRIR/SortformerStateUpdater.h"
#include "ZadidiRIR/StreamingChunkFailures.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ZadidiRIR {

class SortformerStreamingSession {
  public:
    // A chunk the model fails on this many times in a row is confirmed as
    // non-speech, so the stream goes on and its buffer stays bounded.
    static constexpr int failuresBeforeSkipping = StreamingChunkFailures::failuresBeforeSkipping;

    // The diarizer's download and load, then a session on the model.
    static std::unique_ptr<SortformerStreamingSession> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML,
        const std::string& modelId = std::string(SortformerDiarizer::defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const SortformerConfig& config = SortformerConfig::streaming(),
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    SortformerStreamingSession(std::shared_ptr<SortformerCoreMLModel> model,
                               const SortformerConfig& config);

    // Samples at config().sampleRate (not resampled here). A model failure
    // is thrown with the samples kept and the state unchanged, so the next
    // push retries the chunk. A push after finish() stops the process.
    DiarizationResult push(std::span<const float> audio);
    // Runs what is left, with whatever right context exists; later calls
    // return the same result. A failure is thrown and leaves the session
    // open, so finish() can be called again.
    DiarizationResult finish();
    // A new stream on the same model, keeping `binarization`.
    void reset();

    // Thresholds of every later result, over the whole stream.
    DiarizationConfig binarization = DiarizationConfig::sortformer();

    const SortformerConfig& config() const { return config_; }
    bool isFinished() const { return finished_; }
    // maxSpeakers values per confirmed 80 ms frame, from the stream start.
    const std::vector<float>& confirmedProbabilities() const { return confirmedProbs_; }
    // The model slot behind each speaker id of the latest result.
    const std::vector<std::int64_t>& speakerSlots() const { return speakerSlots_; }
    // Samples still buffered.
    std::int64_t retainedSamples() const { return static_cast<std::int64_t>(pcm_.size()); }

  private:
    void drainReadyChunks(bool flushing);
    void runChunk(std::int64_t sttFeat, std::int64_t endFeat, std::int64_t leftOffset,
                  std::int64_t rightOffset);
    DiarizationResult currentResult();

    std::shared_ptr<SortformerCoreMLModel> model_;
    SortformerConfig config_;
    SortformerStateUpdater updater_;
    SortformerMelExtractor melExtractor_;
    SortformerStreamingState state_;
    SortformerChunkGeometry geometry_;
    std::vector<float> pcm_;
    std::int64_t pcmBaseSample_ = 0;
    std::int64_t totalSamples_ = 0;
    std::int64_t sttFeat_ = 0;
    std::vector<float> confirmedProbs_;
    std::vector<std::int64_t> speakerSlots_;
    bool finished_ = false;
    StreamingChunkFailures failures_;
};

}  // namespace ZadidiRIR
