/*
 * Turns a live sample stream into speaker turns in two stages. Pushed samples collect in a buffer
 * until a whole chunk can be cut, then mel frames are recomputed from that buffer and run through
 * the backend, which appends per-speaker probabilities to one growing array. Asking for a result
 * binarises the frames added since the last request, merges finished and still open runs, and
 * caches the outcome. Mel frame indices count from the stream's start, while the buffer's front
 * moves forward, so buffer offsets are taken relative to pcmBaseSample_.
 */
#include "ZadidiRIR/Nemotron3StreamingSession.h"

#include "Error/ProgrammingError.h"
#include "ZadidiRIR/Nemotron3ChunkStep.h"
#include "ZadidiRIR/Nemotron3Diarizer.h"
#include "ZadidiRIR/SortformerDiarizer.h"

#include <algorithm>

namespace ZadidiRIR {

namespace geometry = Nemotron3Geometry;
using AudioCommon::DiarizedSegment;

namespace {

// Both fixed here: the session's time base does not follow the configuration.
constexpr std::int64_t hop = 160;
constexpr std::int64_t melFramesPerEncoderFrame = 8;
// Shared by the wait condition in drain() and the slice bounds in runChunk(); both must use the
// same margin, or a chunk could start before its right-hand margin has arrived.
constexpr std::int64_t marginFrames = 2;

}  // namespace

// Mirrors the wait condition in drain(). With C = 2 and R = 1 it gives 3 × 1280 + 320 = 4160
// samples, which is 26 mel frames: 16 core, 8 right context and 2 margin.
std::int64_t Nemotron3StreamingSession::firstConfirmationSampleCount(
    std::int64_t coreEncoderFrames, std::int64_t rightContextEncoderFrames) {
    return nemotron3Add(
        nemotron3Multiply(nemotron3Add(coreEncoderFrames, rightContextEncoderFrames),
                          melFramesPerEncoderFrame * hop),
        marginFrames * hop);
}

Nemotron3StreamingSession::Nemotron3StreamingSession(
    std::shared_ptr<Nemotron3InferenceBackend> backend, std::int64_t coreEncoderFrames,
    std::int64_t rightContextEncoderFrames)
    : backend_(std::move(backend)),
      config_(SortformerConfig::nemotron3Offline()),
      melExtractor_(config_),
      updater_{config_, std::nullopt},
      state_(config_),
      coreEncoderFrames_(coreEncoderFrames),
      rightContextEncoderFrames_(rightContextEncoderFrames),
      closedSegments_(static_cast<std::size_t>(config_.maxSpeakers)),
      openSpeechStarts_(static_cast<std::size_t>(config_.maxSpeakers)) {
    // Must precede the updater's replacement below, which dereferences the backend. The
    // initialiser list only gives updater_ a placeholder built from the configuration.
    platform::precondition(backend_ != nullptr, "Nemotron3StreamingSession: no backend");
    if (coreEncoderFrames < 1 || coreEncoderFrames > Nemotron3Diarizer::maxCoreEncoderFrames ||
        rightContextEncoderFrames < 0 ||
        rightContextEncoderFrames > Nemotron3Diarizer::maxRightContextEncoderFrames) {
        throw Nemotron3DiarizationError::invalidConfiguration(
            "stream chunk geometry exceeds the fixed pre-encoder input");
    }
    updater_ = nemotron3Updater(config_, *backend_);
}

DiarizationResult Nemotron3StreamingSession::push(std::span<const float> audio) {
    platform::precondition(!finished_,
                           "Nemotron3StreamingSession: push after finish(); call reset() first");
    // Samples are stored before any chunk runs, so after a throw the caller must not push them
    // again; an empty push is enough to retry.
    pcm_.insert(pcm_.end(), audio.begin(), audio.end());
    totalSamples_ = nemotron3Add(totalSamples_, static_cast<std::int64_t>(audio.size()));
    drain(false);
    return currentResult();
}

DiarizationResult Nemotron3StreamingSession::finish() {
    if (!finished_) {
        // Flushing counts one extra frame, so without this guard an empty stream would try to run
        // a chunk on no samples.
        if (totalSamples_ > 0) drain(true);  // a failure leaves the session open
        finished_ = true;
    }
    return currentResult();
}

// The updater, backend and chunk geometry stay, as they don't depend on the audio. Clearing
// thresholdsDirty_ loses nothing: binarization_ keeps its values and no old frames remain to be
// binarised again.
void Nemotron3StreamingSession::reset() {
    state_.reset();
    pcm_.clear();
    confirmedProbabilities_.clear();
    pcmBaseSample_ = 0;
    totalSamples_ = 0;
    nextMelFrame_ = 0;
    processedProbabilityFrames_ = 0;
    confirmedThroughSample_ = 0;
    for (auto& segments : closedSegments_) segments.clear();
    std::fill(openSpeechStarts_.begin(), openSpeechStarts_.end(), std::nullopt);
    cachedResult_ = Nemotron3Diarizer::emptyResult();
    speakerSlots_.clear();
    resultDirty_ = false;
    thresholdsDirty_ = false;
    finished_ = false;
    failures_.reset();
}

// Only marks the work; the turns are rebuilt by the next currentResult(), and speakerSlots()
// describes the previous result until then.
void Nemotron3StreamingSession::setBinarization(const DiarizationConfig& binarization) {
    binarization_ = binarization;
    resultDirty_ = true;
    thresholdsDirty_ = true;
}

// Confirms as many chunks as the buffer allows. Progress is stored after each chunk, so when a
// later one throws, the earlier ones stay confirmed and the next call resumes at the failed chunk.
void Nemotron3StreamingSession::drain(bool flushing) {
    const std::int64_t core = melFramesPerEncoderFrame * coreEncoderFrames_;
    const std::int64_t right = melFramesPerEncoderFrame * rightContextEncoderFrames_;
    // A flush adds the frame starting at or after the last full hop: 1600 samples give 10 frames
    // while streaming and 11 at the end.
    const std::int64_t available = totalSamples_ / hop + (flushing ? 1 : 0);
    for (std::int64_t n = nextMelFrame_; n < available;) {
        const std::int64_t end = std::min(available, n + core);
        const std::int64_t after = available - end;
        // While streaming, a chunk needs its full core, right context and margin. When flushing,
        // the last core may be shorter and the right context shrinks to what is left, down to
        // zero.
        if (!flushing && (end - n < core || after < right + marginFrames)) break;
        // A false return means the chunk is given up; zeros then fill its place so that later
        // frames keep their position in time.
        if (!failures_.run([&] { runChunk(n, end, std::min(after, right)); }, "Nemotron 3", n,
                           end - n)) {
            confirmedProbabilities_.insert(
                confirmedProbabilities_.end(),
                static_cast<std::size_t>(nemotron3Multiply(end - n, geometry::speakers)), 0.0f);
        }
        nextMelFrame_ = end;
        // Clamped because the extra flush frame can reach past the audio: 11 frames span 1760
        // samples when only 1600 were pushed.
        confirmedThroughSample_ = std::min(nemotron3Multiply(end, hop), totalSamples_);
        resultDirty_ = true;
        if (n + core >= available) break;
        n = end;
    }
    // Keep only what the next chunk's two frames of left margin need.
    const std::int64_t keepFrom =
        nemotron3Multiply(std::max<std::int64_t>(0, nextMelFrame_ - marginFrames), hop);
    if (pcmBaseSample_ < keepFrom) {
        const std::int64_t drop =
            std::min(keepFrom - pcmBaseSample_, static_cast<std::int64_t>(pcm_.size()));
        pcm_.erase(pcm_.begin(), pcm_.begin() + drop);
        pcmBaseSample_ += drop;
    }
}

void Nemotron3StreamingSession::runChunk(std::int64_t start, std::int64_t end,
                                         std::int64_t rightOffset) {
    // The frames are recomputed from the retained samples with two frames of
    // margin on each side, so the slice's own edge padding never reaches a
    // frame that is used.
    const std::int64_t first = std::max<std::int64_t>(0, start - marginFrames);
    // For start 8, end 16 and no right context, the slice begins at frame 6, sample 960, and two
    // leading frames are skipped later. The first chunk has no left margin, so it skips none.
    const std::int64_t from = nemotron3Multiply(first, hop);
    const std::int64_t to = std::min(
        nemotron3Add(nemotron3Multiply(end + rightOffset + marginFrames, hop), config_.nFFT),
        totalSamples_);
    const std::int64_t offset = from - pcmBaseSample_;
    const std::int64_t limit = to - pcmBaseSample_;
    if (offset < 0 || limit > static_cast<std::int64_t>(pcm_.size()) || offset >= limit) {
        throw Nemotron3DiarizationError::runtime(
            "stream mel span is no longer present in the PCM buffer");
    }
    const SortformerMelSpectrum mel = melExtractor_.extract(std::span<const float>(pcm_).subspan(
        static_cast<std::size_t>(offset), static_cast<std::size_t>(limit - offset)));
    const std::int64_t skip = start - first;
    // The extractor may return fewer frames than asked for near the end of the audio, so the count
    // is capped before slicing.
    const std::int64_t usable = std::min(end + rightOffset - first, mel.nFrames);
    if (skip >= usable) {
        throw Nemotron3DiarizationError::runtime("stream mel extraction returned no frames");
    }
    const auto frames = std::span<const float>(mel.melSpec)
                            .subspan(static_cast<std::size_t>(skip * geometry::melBins),
                                     static_cast<std::size_t>((usable - skip) * geometry::melBins));
    runNemotron3Chunk(*backend_, updater_, state_, frames, end - start, rightOffset,
                      nemotron3StreamTexts, confirmedProbabilities_);
}

// Binarises with hysteresis: a run opens at onset and closes below offset. Open runs persist
// between calls, so speech crossing a chunk border is not split. Frames are read with a stride of
// config_.maxSpeakers, which must equal the geometry::speakers used for zero filling.
void Nemotron3StreamingSession::consumeNewProbabilities() {
    const std::int64_t speakers = config_.maxSpeakers;
    const float frameTime =
        static_cast<float>(config_.hopLength) / static_cast<float>(config_.sampleRate);
    const auto frames = static_cast<std::int64_t>(confirmedProbabilities_.size()) / speakers;
    for (std::int64_t t = processedProbabilityFrames_; t < frames; ++t) {
        for (std::int64_t s = 0; s < speakers; ++s) {
            const auto slot = static_cast<std::size_t>(s);
            const float p = SortformerDiarizer::probabilityOf(
                confirmedProbabilities_[static_cast<std::size_t>(t * speakers + s)]);
            std::optional<std::int64_t>& open = openSpeechStarts_[slot];
            if (!open) {
                if (p >= binarization_.onset) open = t;
                continue;
            }
            if (p >= binarization_.offset) continue;
            // The closing frame is excluded: open at frame 10 and closed at frame 60 gives 0.10 to
            // 0.60 s with 10 ms frames.
            const float start = frameTime * static_cast<float>(*open);
            const float stop = frameTime * static_cast<float>(t);
            open.reset();
            // Length is tested before merging, so a short run is discarded even when it closely
            // follows the previous turn.
            if (stop - start < binarization_.minSpeechDuration) continue;
            auto& closed = closedSegments_[slot];
            if (!closed.empty() &&
                start - closed.back().endTime < binarization_.minSilenceDuration) {
                closed.back().endTime = stop;
            } else {
                closed.push_back({start, stop, s});
            }
        }
    }
    processedProbabilityFrames_ = frames;
}

DiarizationResult Nemotron3StreamingSession::currentResult() {
    if (!resultDirty_) return cachedResult_;
    // New thresholds can change every earlier decision, so all stored probabilities are replayed
    // from frame 0. This must happen before the new frames are consumed.
    if (thresholdsDirty_) {
        processedProbabilityFrames_ = 0;
        for (auto& segments : closedSegments_) segments.clear();
        std::fill(openSpeechStarts_.begin(), openSpeechStarts_.end(), std::nullopt);
        thresholdsDirty_ = false;
    }
    consumeNewProbabilities();

    const std::int64_t speakers = config_.maxSpeakers;
    const float frameTime =
        static_cast<float>(config_.hopLength) / static_cast<float>(config_.sampleRate);
    const float confirmedEnd =
        frameTime *
        static_cast<float>(static_cast<std::int64_t>(confirmedProbabilities_.size()) / speakers);
    const float confirmedAudio =
        static_cast<float>(confirmedThroughSample_) / static_cast<float>(config_.sampleRate);
    std::vector<DiarizedSegment> segments;
    std::vector<std::size_t> lastClosed(static_cast<std::size_t>(speakers));
    for (std::size_t s = 0; s < closedSegments_.size(); ++s) {
        segments.insert(segments.end(), closedSegments_[s].begin(), closedSegments_[s].end());
        // For a speaker without turns this index may belong to another speaker or wrap around, so
        // it is read only after checking that closed is not empty.
        lastClosed[s] = segments.size() - 1;  // meaningful only when the speaker has one
    }
    std::vector<bool> dropped(segments.size(), false);
    // Open runs are shown as turns ending at the confirmed edge but are not stored in
    // closedSegments_, since later frames may still extend them.
    std::vector<DiarizedSegment> provisional;
    for (std::int64_t s = 0; s < speakers; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        if (!openSpeechStarts_[slot]) continue;
        float start = frameTime * static_cast<float>(*openSpeechStarts_[slot]);
        if (confirmedEnd - start < binarization_.minSpeechDuration) continue;
        const auto& closed = closedSegments_[slot];
        if (!closed.empty() && start - closed.back().endTime < binarization_.minSilenceDuration) {
            // The open run continues the speaker's last turn: shown as one.
            start = closed.back().startTime;
            dropped[lastClosed[slot]] = true;
        }
        provisional.push_back({start, std::min(confirmedAudio, confirmedEnd), s});
    }
    // Compacts in place, removing the closed turns that a provisional turn has absorbed; otherwise
    // that speech would be listed twice.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!dropped[i]) segments[kept++] = segments[i];
    }
    segments.resize(kept);
    segments.insert(segments.end(), provisional.begin(), provisional.end());
    std::stable_sort(segments.begin(), segments.end(),
                     [](const DiarizedSegment& a, const DiarizedSegment& b) {
                         return a.startTime < b.startTime;
                     });
    SortformerSpeakerTurns turns = SortformerDiarizer::withSlots(segments);
    speakerSlots_ = std::move(turns.modelSlots);
    cachedResult_ = DiarizationResult{};
    cachedResult_.segments = std::move(turns.segments);
    cachedResult_.numSpeakers = static_cast<std::int64_t>(speakerSlots_.size());
    resultDirty_ = false;
    return cachedResult_;
}

}  // namespace ZadidiRIR
