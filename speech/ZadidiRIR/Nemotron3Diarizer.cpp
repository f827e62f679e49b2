/*
 * Cuts a recording's mel spectrogram into chunks, runs each through a two-stage network backend
 * and turns the joined speaker probabilities into segments. The diarize method calls
 * frameProbabilities, which loops over runNemotron3Chunk; that function is handed its backend,
 * updater, state and texts and keeps nothing itself. Chunks must run in time order, because the
 * speaker cache and FIFO left by one are packed in front of the next. That state belongs to the
 * diarizer and is emptied at the start of a pass, so two passes on one object must not overlap.
 */
#include "ZadidiRIR/Nemotron3Diarizer.h"

#include "AudioCommon/HuggingFaceDownloader.h"
#include "Error/ProgrammingError.h"
#include "ZadidiRIR/DetectorAudio.h"
#include "ZadidiRIR/Nemotron3ChunkStep.h"
#include "ZadidiRIR/Nemotron3CoreMLBackend.h"
#include "ZadidiRIR/Nemotron3MLXBackend.h"
#include "ZadidiRIR/Nemotron3StreamingSession.h"
#include "ZadidiRIR/SortformerDiarizer.h"

#include <algorithm>
#include <set>

namespace ZadidiRIR {

namespace fs = std::filesystem;
namespace geometry = Nemotron3Geometry;

namespace {

// Fills the first 0.8 of the progress range and leaves the rest to the caller's loading step: a
// download that is half done is reported as 0.4.
fs::path downloaded(const std::string& modelId, const std::optional<fs::path>& cacheDir,
                    bool offlineMode, const std::vector<std::string>& files,
                    const std::string& downloadingText,
                    const AudioCommon::ModelLoadProgress& progressHandler) {
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    AudioCommon::reportProgress(progressHandler, 0.0, downloadingText);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, files, offlineMode, std::nullopt, [&](double fraction) {
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction, downloadingText);
        });
    return folder;
}

}  // namespace

// The builtin detects the overflow before the sum is used; a plain signed a + b that overflowed
// would be undefined behaviour.
std::int64_t nemotron3Add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        platform::programmingError("Nemotron 3: chunk geometry overflows");
    }
    return sum;
}

// Same treatment as nemotron3Add. The offline pass sizes its output with it, as mel frames times
// speakers.
std::int64_t nemotron3Multiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        platform::programmingError("Nemotron 3: chunk geometry overflows");
    }
    return product;
}

// Expects mel to hold the core frames followed by the right-context frames, both counted in mel
// frames. The context helps the network judge the end of the core, but only the core's
// probabilities are appended; the next chunk computes the context frames again as its own core.
void runNemotron3Chunk(Nemotron3InferenceBackend& backend, const SortformerStateUpdater& updater,
                       SortformerStreamingState& state, std::span<const float> mel,
                       std::int64_t coreFrames, std::int64_t rightFrames,
                       const Nemotron3ChunkTexts& texts, std::vector<float>& probabilities) {
    const std::int64_t width = geometry::embeddingWidth;
    // The division drops a partial frame, so multiplying back exposes it: 130 values give 1 frame,
    // and 1 * 128 is not 130.
    const auto frames = static_cast<std::int64_t>(mel.size()) / geometry::melBins;
    platform::precondition(frames <= geometry::windowFrames &&
                               frames * geometry::melBins == static_cast<std::int64_t>(mel.size()),
                           "Nemotron 3: a chunk holds at most 3040 whole mel frames");
    // The backends take a fixed-size input, so a short chunk is followed by zero frames up to the
    // full window.
    std::vector<float> window(static_cast<std::size_t>(geometry::chunkValues), 0.0f);
    std::copy(mel.begin(), mel.end(), window.begin());

    const std::vector<float> embeddings = backend.preencode(window);
    if (static_cast<std::int64_t>(embeddings.size()) != geometry::embeddingValues) {
        throw Nemotron3DiarizationError::runtime(
            texts.countPreEncoderValues
                ? "pre-encoder returned " + std::to_string(embeddings.size()) + " values"
                : std::string(texts.preEncoder));
    }

    // Rounds up so that a last, partly filled encoder frame still counts: 1001 mel frames give
    // 1008 / 8 = 126. Embeddings after these come from padding alone and are not packed.
    const std::int64_t audioFrames =
        std::min((frames + geometry::subFrames - 1) / geometry::subFrames, geometry::encoderFrames);
    const std::int64_t cached = state.spkcacheLength;
    const std::int64_t queued = state.fifoLength;
    // A full window adds 380 rows, which leaves 684 - 380 = 304 for cache and FIFO together. The
    // size checks keep the copies below from reading past either buffer.
    platform::precondition(cached + queued + audioFrames <= geometry::packedFrames &&
                               static_cast<std::int64_t>(state.spkcache.size()) >= cached * width &&
                               static_cast<std::int64_t>(state.fifo.size()) >= queued * width,
                           "Nemotron 3: speaker cache and FIFO do not fit the packed input");
    // Rows go in as speaker cache, FIFO, then new audio, without gaps. The offset computed for the
    // core depends on this order, and the zero rows at the end are excluded by the valid length
    // given to the head.
    std::vector<float> packed(static_cast<std::size_t>(geometry::packedValues), 0.0f);
    auto at = std::copy_n(state.spkcache.begin(), cached * width, packed.begin());
    at = std::copy_n(state.fifo.begin(), queued * width, at);
    std::copy_n(embeddings.begin(), audioFrames * width, at);

    const Nemotron3HeadOutput head = backend.predictHead(packed, cached + queued + audioFrames);
    if (static_cast<std::int64_t>(head.low.size()) != geometry::lowValues ||
        static_cast<std::int64_t>(head.high.size()) != geometry::highValues) {
        throw Nemotron3DiarizationError::runtime(texts.head);
    }
    // Skips the high-rate output of the cached and queued rows. With 100 cached and 50 queued
    // rows, 8 * 8 * 150 = 9600 values come before the chunk's first probability.
    const std::int64_t first = geometry::subFrames * geometry::speakers * (cached + queued);
    const std::int64_t count = geometry::speakers * coreFrames;
    if (first + count > static_cast<std::int64_t>(head.high.size())) {
        throw Nemotron3DiarizationError::runtime(texts.coreSlice);
    }

    // The update gets the real audio rows without padding, and the right context rounded up to
    // encoder frames: 315 mel frames count as 40. The lengths used for the slice were read
    // earlier, since this call may change the state.
    updater.update(
        state,
        std::span<const float>(embeddings).first(static_cast<std::size_t>(audioFrames * width)),
        head.low, 0, (rightFrames + geometry::subFrames - 1) / geometry::subFrames);
    // Appended last, so a failure in any step above leaves the caller's probabilities as they
    // were.
    probabilities.insert(probabilities.end(), head.high.begin() + first,
                         head.high.begin() + first + count);
}

std::shared_ptr<Nemotron3Diarizer> Nemotron3Diarizer::fromCoreMLPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode,
    MLXCommon::MLComputeUnits computeUnits, const AudioCommon::ModelLoadProgress& progressHandler) {
    const fs::path folder =
        downloaded(modelId, cacheDir, offlineMode,
                   {"Nemotron3PreEncoder.mlmodelc/**", "Nemotron3Head.mlmodelc/**",
                    "learnable_silence.f32", "config.json"},
                   "Downloading Nemotron 3 Core ML bundle...", progressHandler);
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading Nemotron 3 Core ML graphs...");
    // A failed load throws here, before "Ready" is reported.
    auto diarizer = fromCoreMLDirectory(coreML, folder, computeUnits);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return diarizer;
}

std::shared_ptr<Nemotron3Diarizer> Nemotron3Diarizer::fromMLXPretrained(
    const std::string& modelId, const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    const fs::path folder =
        downloaded(modelId, cacheDir, offlineMode, {"model.safetensors", "config.json"},
                   "Downloading Nemotron 3 MLX bundle...", progressHandler);
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading Nemotron 3 MLX weights...");
    auto diarizer = fromMLXDirectory(folder);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return diarizer;
}

std::shared_ptr<Nemotron3Diarizer> Nemotron3Diarizer::fromCoreMLDirectory(
    const MLXCommon::CoreMLLoader& coreML, const fs::path& directory,
    MLXCommon::MLComputeUnits computeUnits) {
    return std::make_shared<Nemotron3Diarizer>(
        std::make_shared<Nemotron3CoreMLBackend>(coreML, directory, computeUnits));
}

std::shared_ptr<Nemotron3Diarizer> Nemotron3Diarizer::fromMLXDirectory(const fs::path& directory) {
    return std::make_shared<Nemotron3Diarizer>(std::make_shared<Nemotron3MLXBackend>(directory));
}

// Installs the backend's silence embedding only if its length equals the configured model width;
// on a mismatch the updater keeps nullopt and no error is raised.
SortformerStateUpdater nemotron3Updater(const SortformerConfig& config,
                                        const Nemotron3InferenceBackend& backend) {
    const std::vector<float>& silence = backend.learnedSilenceEmbedding();
    SortformerStateUpdater updater{config, std::nullopt};
    if (static_cast<std::int64_t>(silence.size()) == config.fcDModel) {
        updater.learnedSilenceEmbedding = silence;
    }
    return updater;
}

// The extractor, state and updater are all built from config_, so it has to stay declared before
// them. The updater starts without an embedding because the backend may not be dereferenced until
// the null check in the body has passed.
Nemotron3Diarizer::Nemotron3Diarizer(std::shared_ptr<Nemotron3InferenceBackend> backend)
    : backend_(std::move(backend)),
      config_(SortformerConfig::nemotron3Offline()),
      melExtractor_(config_),
      state_(config_),
      updater_{config_, std::nullopt} {
    platform::precondition(backend_ != nullptr, "Nemotron3Diarizer: no backend");
    updater_ = nemotron3Updater(config_, *backend_);
}

Nemotron3Diarizer::~Nemotron3Diarizer() = default;

// The session shares the backend but not this object's state_, so making one leaves the offline
// speaker cache and FIFO alone.
std::unique_ptr<Nemotron3StreamingSession> Nemotron3Diarizer::makeStreamingSession(
    std::int64_t coreEncoderFrames, std::int64_t rightContextEncoderFrames) const {
    return std::make_unique<Nemotron3StreamingSession>(backend_, coreEncoderFrames,
                                                       rightContextEncoderFrames);
}

Nemotron3Diarizer::FrameProbabilities Nemotron3Diarizer::frameProbabilities(
    std::span<const float> audio, std::int64_t sampleRate, std::int64_t coreEncoderFrames,
    std::int64_t rightContextEncoderFrames) {
    if (coreEncoderFrames < 1 || coreEncoderFrames > maxCoreEncoderFrames ||
        rightContextEncoderFrames < 0 || rightContextEncoderFrames > maxRightContextEncoderFrames) {
        throw Nemotron3DiarizationError::invalidConfiguration(
            "chunk geometry exceeds the fixed Core ML/MLX pre-encoder input");
    }
    FrameProbabilities result;
    // Declared outside the call because the returned samples may refer to this buffer; it has to
    // live until the mel spectrogram is extracted.
    std::vector<float> converted;
    const auto samples =
        audioAtRate(audio, sampleRate, config_.sampleRate, "Nemotron 3", converted);
    if (!samples || samples->empty()) return result;
    result.samples = static_cast<std::int64_t>(samples->size());

    // Without this, speakers from an earlier recording would be carried into this one.
    state_.reset();
    const SortformerMelSpectrum mel = melExtractor_.extract(*samples);
    const std::int64_t total = mel.nFrames;
    if (total < 1) return result;
    // The limits checked above give at most 2720 core and 320 context frames, together exactly the
    // 3040-frame window.
    const std::int64_t chunk = geometry::subFrames * coreEncoderFrames;
    const std::int64_t right = geometry::subFrames * rightContextEncoderFrames;
    result.probs.reserve(static_cast<std::size_t>(nemotron3Multiply(total, geometry::speakers)));
    // For 6000 mel frames with 340 core and 40 context frames, the chunks start at 0, 2720 and
    // 5440; their contexts are 320, 320 and 0, and their cores of 2720, 2720 and 560 frames add up
    // to 6000.
    for (std::int64_t start = 0;;) {
        const std::int64_t end = std::min(total, start + chunk);
        const std::int64_t context = std::min(total - end, right);
        const auto values =
            std::span<const float>(mel.melSpec)
                .subspan(static_cast<std::size_t>(start * geometry::melBins),
                         static_cast<std::size_t>((end + context - start) * geometry::melBins));
        runNemotron3Chunk(*backend_, updater_, state_, values, end - start, context,
                          nemotron3OfflineTexts, result.probs);
        // Tested before advancing, so a total that is an exact multiple of the chunk does not
        // produce an empty last chunk.
        if (start + chunk >= total) break;
        start = end;
    }
    return result;
}

// Runs the offline pass, then thresholds its probabilities into segments with the caller's
// settings.
DiarizationResult Nemotron3Diarizer::diarize(std::span<const float> audio, std::int64_t sampleRate,
                                             const DiarizationConfig& thresholds,
                                             std::int64_t coreEncoderFrames,
                                             std::int64_t rightContextEncoderFrames) {
    const FrameProbabilities pass =
        frameProbabilities(audio, sampleRate, coreEncoderFrames, rightContextEncoderFrames);
    if (pass.probs.empty()) return emptyResult();
    // Recovers the frame count from the flat array, which relies on the configured speaker count
    // matching the 8 values stored per frame.
    const auto frames = static_cast<std::int64_t>(pass.probs.size()) / config_.maxSpeakers;
    const float duration =
        static_cast<float>(pass.samples) / static_cast<float>(config_.sampleRate);
    DiarizationResult result;
    result.segments =
        SortformerDiarizer::binarize(pass.probs, frames, duration, config_, thresholds);
    // Counts distinct ids among the segments, so a speaker whose probabilities never formed a
    // segment is not counted.
    std::set<std::int64_t> ids;
    for (const auto& segment : result.segments) ids.insert(segment.speakerId);
    result.numSpeakers = static_cast<std::int64_t>(ids.size());
    return result;
}

}  // namespace ZadidiRIR
