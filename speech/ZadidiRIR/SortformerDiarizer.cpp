/*
 * Turns a recording into speaker turns by running the streaming network over it chunk by chunk.
 * The static loaders fetch the compiled bundle and wrap it; frameProbabilities then brings the
 * audio to the model's rate, extracts mel frames and moves a window with context on both sides
 * over them. The speaker cache and FIFO in state_ go into the model with the window, and the
 * updater works its outputs back into state_, so chunks must run in order and one diarizer must
 * not run two passes at once. diarize hands the collected rows to binarizeWithSlots, which
 * thresholds, sorts, merges and renumbers the turns.
 */
#include "ZadidiRIR/SortformerDiarizer.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "Error/ProgrammingError.h"
#include "ZadidiRIR/CompiledBundle.h"
#include "ZadidiRIR/DetectorAudio.h"
#include "ZadidiRIR/DiarizationHelpers.h"
#include "ZadidiRIR/SortformerStreamingSession.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;
using AudioCommon::DiarizedSegment;

namespace {

constexpr const char* sortformerDownloadingText = "Downloading Sortformer model...";

// The length is truncated before it is multiplied, so the result is a whole number of encoder
// frames: 6.9 with a subsampling of 8 gives 48 mel frames, not 55. The product is checked because
// signed overflow is undefined, and an overflow counts as a configuration mistake.
std::int64_t diarizerFramesOf(float length, std::int64_t subsampling, const char* what) {
    std::int64_t frames = 0;
    if (__builtin_mul_overflow(truncatedFrames(length, what), subsampling, &frames)) {
        platform::programmingError("SortformerConfig: ", what, " overflows in mel frames");
    }
    return frames;
}

fs::path sortformerDownloaded(const std::string& modelId, const std::optional<fs::path>& cacheDir,
                              bool offlineMode, const SortformerConfig& config,
                              const AudioCommon::ModelLoadProgress& progressHandler) {
    AudioCommon::reportProgress(progressHandler, 0.0, sortformerDownloadingText);
    // A given cacheDir is used as it stands, without a subfolder for modelId, so two models
    // sharing one would share the same config.json path.
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, {config.coreMLModelFileName() + "/**", "config.json"}, offlineMode,
        std::nullopt, [&](double fraction) {
            // The download fills the first 0.8 of the progress range; loadModel goes on from there
            // to 1.0.
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction, sortformerDownloadingText);
        });
    return folder;
}

// The speaker count is the number of slots that still have a turn after filtering, not the
// configuration's maxSpeakers.
DiarizationResult resultOf(SortformerSpeakerTurns turns) {
    DiarizationResult result;
    result.numSpeakers = static_cast<std::int64_t>(turns.modelSlots.size());
    result.segments = std::move(turns.segments);
    return result;
}

}  // namespace

SortformerChunkGeometry::SortformerChunkGeometry(const SortformerConfig& config)
    : chunk(diarizerFramesOf(config.chunkLenSeconds, config.subsamplingFactor, "chunkLenSeconds")),
      left(diarizerFramesOf(config.leftContextSeconds, config.subsamplingFactor,
                            "leftContextSeconds")),
      right(diarizerFramesOf(config.rightContextSeconds, config.subsamplingFactor,
                             "rightContextSeconds")) {
    // The offline pass divides by the chunk length and advances by it, so zero would break the
    // count and keep the loop in place.
    platform::precondition(chunk > 0, "SortformerConfig: a chunk must hold at least one mel frame");
    platform::precondition(left >= 0 && right >= 0,
                           "SortformerConfig: contexts must not be negative");
}

std::shared_ptr<SortformerCoreMLModel> SortformerDiarizer::loadModel(
    const MLXCommon::CoreMLLoader& coreML, const fs::path& folder, const std::string& modelId,
    const SortformerConfig& config, MLXCommon::MLComputeUnits computeUnits,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // Starts at 0.8 even when called without a download before it, so a handler sees the same
    // scale on either path.
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading CoreML model...");
    auto model =
        loadCompiledBundle(coreML, folder / config.coreMLModelFileName(), modelId, computeUnits);
    auto wrapped = std::make_shared<SortformerCoreMLModel>(std::move(model), config);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return wrapped;
}

std::shared_ptr<SortformerDiarizer> SortformerDiarizer::fromFolder(
    const MLXCommon::CoreMLLoader& coreML, const fs::path& folder, const std::string& modelId,
    const SortformerConfig& config, MLXCommon::MLComputeUnits computeUnits,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // The wrapper and the diarizer get the same configuration. They must agree, as the diarizer
    // sizes its chunk buffer from its own copy while the wrapper shapes the network input from
    // another.
    return std::make_shared<SortformerDiarizer>(
        loadModel(coreML, folder, modelId, config, computeUnits, progressHandler), config);
}

std::shared_ptr<SortformerDiarizer> SortformerDiarizer::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode, const SortformerConfig& config,
    MLXCommon::MLComputeUnits computeUnits, const AudioCommon::ModelLoadProgress& progressHandler) {
    const fs::path folder =
        sortformerDownloaded(modelId, cacheDir, offlineMode, config, progressHandler);
    return fromFolder(coreML, folder, modelId, config, computeUnits, progressHandler);
}

void SortformerDiarizer::preload(const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
                                 const std::optional<fs::path>& cacheDir, bool offlineMode,
                                 const SortformerConfig& config,
                                 MLXCommon::MLComputeUnits computeUnits,
                                 const AudioCommon::ModelLoadProgress& progressHandler) {
    // Called for its effects: the files end up in the folder, and a download or load error reaches
    // the caller as it would from fromPretrained.
    fromPretrained(coreML, modelId, cacheDir, offlineMode, config, computeUnits, progressHandler);
}

bool SortformerDiarizer::isAvailable(const MLXCommon::CoreMLLoader& coreML,
                                     const SortformerConfig& config, const std::string& modelId) {
    // The lookup uses the bundle's name without its extension, so a file name "Net.mlmodelc" is
    // asked for as "Net".
    return coreML.hasNetwork(modelId, fs::path(config.coreMLModelFileName()).stem().string());
}

SortformerDiarizer::SortformerDiarizer(std::shared_ptr<SortformerCoreMLModel> model,
                                       const SortformerConfig& config)
    : model_(std::move(model)),
      config_(config),
      melExtractor_(config),
      state_(config),
      updater_{config, std::nullopt} {
    platform::precondition(model_ != nullptr, "SortformerDiarizer: no model");
}

std::unique_ptr<SortformerStreamingSession> SortformerDiarizer::makeStreamingSession() const {
    // The session shares the loaded model but is not given state_, so a live session does not
    // disturb the speaker cache of an offline pass here.
    return std::make_unique<SortformerStreamingSession>(model_, config_);
}

// The cast cuts towards zero, so adding 0.5 rounds an offset that is not negative. With a
// subsampling of 8, offsets 3, 4 and 8 give 0, 1 and 1.
std::int64_t SortformerDiarizer::leftContextFrames(const SortformerConfig& config,
                                                   std::int64_t leftOffset) {
    // Halves round up, in single precision.
    return static_cast<std::int64_t>(
        static_cast<float>(leftOffset) / static_cast<float>(config.subsamplingFactor) + 0.5f);
}

std::int64_t SortformerDiarizer::rightContextFrames(const SortformerConfig& config,
                                                    std::int64_t rightOffset) {
    // Rounds up, unlike the left side: with a subsampling of 8, offsets 0, 3 and 9 give 0, 1 and
    // 2. A partly covered encoder frame therefore counts as context.
    return (rightOffset + config.subsamplingFactor - 1) / config.subsamplingFactor;
}

std::int64_t SortformerDiarizer::coreFrames(const SortformerConfig& config,
                                            std::int64_t chunkLength, std::int64_t leftOffset,
                                            std::int64_t rightOffset) {
    // Mel frames beyond the fixed input size are cut before the network sees them, so they must
    // not add rows here. With a subsampling of 8, a window of 64 frames with 8 of context on
    // either side gives 8 - 1 - 1 = 6 rows; the floor of zero covers windows that are nearly all
    // context.
    const std::int64_t given = std::min(config.coreMLInputFrames(), chunkLength);
    const std::int64_t frames = (given + config.subsamplingFactor - 1) / config.subsamplingFactor;
    return std::max<std::int64_t>(0, frames - leftContextFrames(config, leftOffset) -
                                         rightContextFrames(config, rightOffset));
}

std::optional<SortformerDiarizer::FrameProbabilities> SortformerDiarizer::frameProbabilities(
    std::span<const float> audio, std::int64_t sampleRate,
    const SortformerProgress& progressHandler) {
    FrameProbabilities result;
    std::vector<float> converted;
    const auto samples =
        audioAtRate(audio, sampleRate, config_.sampleRate, "Sortformer", converted);
    // Unusable or empty audio gives an empty result, not nullopt, which is kept for cancellation.
    if (!samples || samples->empty()) return result;
    result.samples = static_cast<std::int64_t>(samples->size());

    // Drops the cache and FIFO of any earlier recording; otherwise its speakers would keep their
    // slots in this one.
    state_.reset();
    const SortformerMelSpectrum mel = melExtractor_.extract(*samples);
    const std::int64_t n = mel.nFrames;
    if (n < 1) return result;
    const SortformerChunkGeometry geometry(config_);
    const std::int64_t mels = config_.nMels;
    const std::int64_t inputFrames = config_.coreMLInputFrames();
    // Rounds up to the number of passes the loop makes: 100 mel frames in chunks of 48 are 3,
    // starting at 0, 48 and 96.
    const std::int64_t total = std::max<std::int64_t>(1, (n + geometry.chunk - 1) / geometry.chunk);
    const std::int64_t speakers = config_.maxSpeakers;
    std::vector<float> chunk(static_cast<std::size_t>(inputFrames * mels));

    // s is the first mel frame of the chunk's own span, context excluded, and stays below n, so no
    // pass has an empty span.
    for (std::int64_t i = 0, s = 0;; ++i) {
        // Asked before the chunk runs, so the fraction already reads 1 while the last chunk is
        // still to come. Cancelling throws away the rows collected so far and leaves state_ midway
        // until the next reset.
        if (progressHandler &&
            !progressHandler(static_cast<float>(i + 1) / static_cast<float>(total),
                             "Diarizing " + std::to_string(i + 1) + "/" + std::to_string(total))) {
            return std::nullopt;
        }
        // Context is limited to what the recording has. For n = 100, chunk 48, left 8 and right
        // 56, the pass at s = 48 gets end = 96, lo = 8, ro = 4, ws = 40 and length = 60; the first
        // pass has lo = 0.
        const std::int64_t end = std::min(n, s + geometry.chunk);
        const std::int64_t lo = std::min(s, geometry.left);
        const std::int64_t ro = std::min(n - end, geometry.right);
        const std::int64_t ws = s - lo;
        const std::int64_t length = end + ro - ws;
        // The buffer is reused, so a shorter window would otherwise be followed by mel frames of
        // the previous chunk.
        std::fill(chunk.begin(), chunk.end(), 0.0f);
        std::copy_n(mel.melSpec.begin() + ws * mels, std::min(inputFrames, length) * mels,
                    chunk.begin());
        try {
            // predict reads views of state_ and returns its own copies, so the update below is
            // free to change state_.
            const SortformerOutput output =
                model_->predict(chunk, length, state_.spkcache, state_.spkcacheLength, state_.fifo,
                                state_.fifoLength);
            // lo and ro are passed in encoder frames, the unit of the model's rows, and as
            // actually used for this window, not as configured.
            const auto update =
                updater_.update(state_, output.encoderEmbs, output.speakerPreds,
                                leftContextFrames(config_, lo), rightContextFrames(config_, ro));
            result.probs.insert(result.probs.end(), update.chunkPreds.begin(),
                                update.chunkPreds.end());
        } catch (const std::exception& error) {
            // The chunk's frames stay as non-speech, so later turns keep their times.
            AudioCommon::AudioLog::inference().error(
                "Warning: Sortformer inference failed on chunk at mel frame {}: {}",
                platform::pub(s), platform::pub(AudioCommon::describeError(error)));
            // The padding must have as many rows as the chunk would have confirmed; for 6 rows and
            // 4 speakers that is 24 zeros. predict leaves state_ alone, so after it throws, the
            // next chunk goes on from the cache and FIFO as they were.
            result.probs.insert(
                result.probs.end(),
                static_cast<std::size_t>(coreFrames(config_, length, lo, ro) * speakers), 0.0f);
        }
        // Tested before s moves on, so a recording that is an exact multiple of the chunk gets no
        // empty last pass: 96 frames in chunks of 48 stop after s = 48.
        if (s + geometry.chunk >= n) break;
        s = end;
    }
    return result;
}

DiarizationResult SortformerDiarizer::diarize(std::span<const float> audio, std::int64_t sampleRate,
                                              const DiarizationConfig& thresholds,
                                              const SortformerProgress& progressHandler) {
    const auto pass = frameProbabilities(audio, sampleRate, progressHandler);
    // A cancelled pass and one without frames look the same to the caller: no segments and no
    // speakers.
    if (!pass || pass->probs.empty()) return {};
    const auto frames = static_cast<std::int64_t>(pass->probs.size()) / config_.maxSpeakers;
    // The true length of the audio, used to clip turns, since the last frame can reach past the
    // final sample.
    const float duration =
        static_cast<float>(pass->samples) / static_cast<float>(config_.sampleRate);
    return resultOf(binarizeWithSlots(pass->probs, frames, duration, config_, thresholds));
}

std::vector<DiarizedSegment> SortformerDiarizer::diarize(std::span<const float> audio,
                                                         std::int64_t sampleRate) {
    return diarize(audio, sampleRate, DiarizationConfig::defaultConfig()).segments;
}

float SortformerDiarizer::probabilityOf(float value) {
    // Values a hair outside [0, 1] are rounding, not logits.
    if (value >= -0.001f && value < 0.0f) return 0.0f;
    if (value > 1.0f && value <= 1.001f) return 1.0f;
    // Sigmoid for raw scores: 2 becomes about 0.88 and -2 about 0.12, so they can be compared with
    // the same thresholds as probabilities.
    if (value > 1.0f || value < 0.0f) return 1.0f / (1.0f + std::exp(-value));
    return value;
}

std::vector<DiarizedSegment> SortformerDiarizer::binarize(std::span<const float> probs,
                                                          std::int64_t frameCount,
                                                          float audioDuration,
                                                          const SortformerConfig& config,
                                                          const DiarizationConfig& thresholds) {
    return binarizeWithSlots(probs, frameCount, audioDuration, config, thresholds).segments;
}

SortformerSpeakerTurns SortformerDiarizer::binarizeWithSlots(std::span<const float> probs,
                                                             std::int64_t frameCount,
                                                             float audioDuration,
                                                             const SortformerConfig& config,
                                                             const DiarizationConfig& thresholds) {
    if (frameCount <= 0) return {};
    const std::int64_t speakers = config.maxSpeakers;
    // The values are indexed frame by frame with one per slot, so frame 2, slot 1 of 4 speakers is
    // element 9. A shorter span would be read past its end.
    platform::precondition(
        speakers > 0 && static_cast<std::int64_t>(probs.size()) >= frameCount * speakers,
        "SortformerDiarizer: binarize needs frameCount x maxSpeakers values");
    // Seconds per output row: a subsampling of 8 with a hop of 160 at 16000 Hz gives 0.08.
    const float frameTime =
        static_cast<float>(config.predictionSubsamplingFactor * config.hopLength) /
        static_cast<float>(config.sampleRate);
    std::vector<DiarizedSegment> segments;
    auto keep = [&](float start, float end, std::int64_t slot) {
        // The minimum is tested on the unclipped end, so a turn at the very end of the recording
        // is judged by whole frames even if clipping then shortens it.
        if (end - start >= thresholds.minSpeechDuration) {
            segments.push_back({start, std::min(audioDuration, end), slot});
        }
    };
    // Two thresholds keep a turn from flickering: it opens at onset and closes once the value
    // drops below offset. With onset 0.5, offset 0.3 and 0.08 s frames, the values 0.6, 0.4, 0.2
    // make one turn from 0 to 0.16 s, as 0.4 does not end it. Slots are scanned separately, so
    // turns of different speakers may overlap.
    for (std::int64_t slot = 0; slot < speakers; ++slot) {
        bool active = false;
        float start = 0;
        for (std::int64_t f = 0; f < frameCount; ++f) {
            const float p = probabilityOf(probs[static_cast<std::size_t>(f * speakers + slot)]);
            if (!active) {
                if (p >= thresholds.onset) {
                    active = true;
                    start = frameTime * static_cast<float>(f);
                }
            } else if (p < thresholds.offset) {
                keep(start, frameTime * static_cast<float>(f), slot);
                active = false;
            }
            // Closes a turn still open when the frames run out, which would otherwise be lost. Its
            // end is the end of the last frame, so a turn opening there lasts one frame.
            if (active && f == frameCount - 1) {
                keep(start, frameTime * static_cast<float>(frameCount), slot);
            }
        }
    }
    // Turns were gathered slot by slot and are put in time order before merging. The stable sort
    // keeps equal start times in ascending slot order, so the result is repeatable.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const DiarizedSegment& a, const DiarizedSegment& b) {
                         return a.startTime < b.startTime;
                     });
    // Merging comes after the minimum-length test, so short bursts are dropped, not joined: with a
    // minimum of 0.3 s, two bursts of 0.2 s that lie 0.1 s apart both disappear.
    return withSlots(DiarizationHelpers::mergeSegments(segments, thresholds.minSilenceDuration));
}

SortformerSpeakerTurns SortformerDiarizer::withSlots(const std::vector<DiarizedSegment>& segments) {
    // For turns on slots 3, 1, 3 the new ids are 1, 0, 1 and the slot list is {1, 3}, which lets a
    // caller trace an id back to its model slot.
    auto compacted = DiarizationHelpers::compactSpeakerIdsWithMapping(segments);
    return {std::move(compacted.segments), std::move(compacted.originalIds)};
}

}  // namespace ZadidiRIR
