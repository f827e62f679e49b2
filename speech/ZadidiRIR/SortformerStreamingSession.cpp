/*
 * Collects audio as it arrives, runs the model whenever enough of it is buffered, and answers each
 * push with the result for everything confirmed so far. Positions are counted in mel frames from
 * the start of the stream: sttFeat_ marks the next frame to process, and pcmBaseSample_ is the
 * stream position of the first buffered sample. Each chunk runs through feature extraction,
 * prediction and the state update, and its core probabilities are appended to confirmedProbs_,
 * from which the speaker turns are rebuilt. finish processes the tail, and after it only reset
 * allows further audio.
 */
#include "ZadidiRIR/SortformerStreamingSession.h"

#include "Error/ProgrammingError.h"

#include <algorithm>

namespace ZadidiRIR {

std::unique_ptr<SortformerStreamingSession> SortformerStreamingSession::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<std::filesystem::path>& cacheDir, bool offlineMode,
    const SortformerConfig& config, MLXCommon::MLComputeUnits computeUnits,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    return SortformerDiarizer::fromPretrained(coreML, modelId, cacheDir, offlineMode, config,
                                              computeUnits, progressHandler)
        ->makeStreamingSession();
}

SortformerStreamingSession::SortformerStreamingSession(std::shared_ptr<SortformerCoreMLModel> model,
                                                       const SortformerConfig& config)
    : model_(std::move(model)),
      config_(config),
      updater_{config, std::nullopt},
      melExtractor_(config),
      state_(config),
      geometry_(config) {
    // The parameter has been moved from by now, so the check looks at the member.
    platform::precondition(model_ != nullptr, "SortformerStreamingSession: no model");
}

DiarizationResult SortformerStreamingSession::push(std::span<const float> audio) {
    platform::precondition(!finished_,
                           "SortformerStreamingSession: push after finish(); call reset() first");
    pcm_.insert(pcm_.end(), audio.begin(), audio.end());
    totalSamples_ += static_cast<std::int64_t>(audio.size());
    drainReadyChunks(false);
    return currentResult();
}

DiarizationResult SortformerStreamingSession::finish() {
    if (!finished_) {
        // Set before draining, because drainReadyChunks reads it to count the closing frame. A
        // repeated finish skips the work and returns the same probabilities again.
        finished_ = true;
        try {
            drainReadyChunks(true);
        } catch (...) {
            // Still open: the tail can be retried.
            finished_ = false;
            throw;
        }
    }
    return currentResult();
}

void SortformerStreamingSession::reset() {
    state_ = SortformerStreamingState(config_);
    pcm_.clear();
    confirmedProbs_.clear();
    speakerSlots_.clear();
    pcmBaseSample_ = 0;
    totalSamples_ = 0;
    sttFeat_ = 0;
    finished_ = false;
    failures_.reset();
}

void SortformerStreamingSession::drainReadyChunks(bool flushing) {
    const std::int64_t hop = config_.hopLength;
    // The frame centred on the end of the audio counts only once the stream is closed. With hop
    // 160, 16000 samples give 100 frames while open and 101 after finish.
    const std::int64_t available = totalSamples_ / hop + (finished_ ? 1 : 0);
    while (true) {
        const std::int64_t s = sttFeat_;
        if (finished_ && s >= available) break;
        const std::int64_t end = std::min(available, s + geometry_.chunk);
        const std::int64_t rightAvail = std::min(available - end, geometry_.right);
        // While the stream is open, a chunk waits for its full length, its full right context and
        // two spare frames. With chunk 48 and right context 56, the first one runs at 106 frames.
        // Flushing takes whatever is left, with a shorter chunk or context.
        if (flushing) {
            if (s >= available) break;
        } else if (end - s != geometry_.chunk || available - end < geometry_.right + 2) {
            break;
        }
        const std::int64_t leftOffset = std::min(s, geometry_.left);
        // Worked out before the run, so that a chunk for which run returns false still adds its
        // share of zero rows. Times are derived from the row count, and later speech would
        // otherwise move earlier.
        const std::int64_t rows = SortformerDiarizer::coreFrames(
            config_, end + rightAvail - (s - leftOffset), leftOffset, rightAvail);
        if (!failures_.run([&] { runChunk(s, end, leftOffset, rightAvail); }, "Sortformer", s,
                           rows)) {
            confirmedProbs_.insert(confirmedProbs_.end(),
                                   static_cast<std::size_t>(rows * config_.maxSpeakers), 0.0f);
        }
        // An exception that leaves run skips this step, so the same chunk is tried again on the
        // next drain.
        sttFeat_ = end;
        if (flushing && s + geometry_.chunk >= available) break;
    }
    // The next chunk reads back over its left context and two spare frames, so samples from there
    // on must stay. With sttFeat_ 96, left 8 and hop 160, everything before sample 13760 can go.
    const std::int64_t keepFrom = std::max<std::int64_t>(0, sttFeat_ - geometry_.left - 2) * hop;
    if (pcmBaseSample_ < keepFrom) {
        const std::int64_t drop =
            std::min(keepFrom - pcmBaseSample_, static_cast<std::int64_t>(pcm_.size()));
        pcm_.erase(pcm_.begin(), pcm_.begin() + drop);
        pcmBaseSample_ += drop;
    }
}

// Processes the core frames [s, e) with lo frames of context before and ro after them.
void SortformerStreamingSession::runChunk(std::int64_t s, std::int64_t e, std::int64_t lo,
                                          std::int64_t ro) {
    const std::int64_t hop = config_.hopLength;
    const std::int64_t ws = s - lo;
    const std::int64_t we = e + ro;
    const std::int64_t first = std::max<std::int64_t>(0, ws - 2);
    // Two spare frames on each side keep the span's own reflection padding
    // away from the model window.
    const std::int64_t from = first * hop;
    const std::int64_t to = std::min(hop * (we + 2) + config_.nFFT, totalSamples_);
    const std::int64_t bufferEnd = pcmBaseSample_ + static_cast<std::int64_t>(pcm_.size());
    if (from < pcmBaseSample_ || to > bufferEnd || to <= from) return;
    const SortformerMelSpectrum mel = melExtractor_.extract(std::span<const float>(pcm_).subspan(
        static_cast<std::size_t>(from - pcmBaseSample_), static_cast<std::size_t>(to - from)));

    // The slice starts on a whole hop, so its frame i is stream frame first + i. This offset skips
    // the spare frames: 2 in general, less at the start of the stream.
    const std::int64_t off = ws - first;
    const std::int64_t last = std::min(we - first, mel.nFrames);
    if (off >= last) return;
    const std::int64_t mels = config_.nMels;
    // The model input has a fixed size; frames beyond n stay zero, and n tells the model how many
    // are real.
    const std::int64_t n = std::min(config_.coreMLInputFrames(), last - off);
    std::vector<float> chunk(static_cast<std::size_t>(config_.coreMLInputFrames() * mels), 0.0f);
    std::copy_n(mel.melSpec.begin() + off * mels, n * mels, chunk.begin());

    // The state must not change between this call and the update, which finds its rows in the
    // output by the lengths passed here.
    const SortformerOutput output = model_->predict(
        chunk, n, state_.spkcache, state_.spkcacheLength, state_.fifo, state_.fifoLength);
    const auto update = updater_.update(state_, output.encoderEmbs, output.speakerPreds,
                                        SortformerDiarizer::leftContextFrames(config_, lo),
                                        SortformerDiarizer::rightContextFrames(config_, ro));
    // The right-context probabilities are left out: those frames come again as the core of a later
    // chunk.
    confirmedProbs_.insert(confirmedProbs_.end(), update.chunkPreds.begin(),
                           update.chunkPreds.end());
}

DiarizationResult SortformerStreamingSession::currentResult() {
    const std::int64_t speakers = config_.maxSpeakers;
    const auto frames = static_cast<std::int64_t>(confirmedProbs_.size()) / speakers;
    // Cleared before the early return, so no slots of an earlier result stay behind when there are
    // no frames yet.
    speakerSlots_.clear();
    if (frames < 1) return {};
    // Each row covers subsamplingFactor hops: 100 rows with factor 8, hop 160 and 16000 Hz make 8
    // seconds.
    const float duration = static_cast<float>(frames * config_.subsamplingFactor) *
                           static_cast<float>(config_.hopLength) /
                           static_cast<float>(config_.sampleRate);
    SortformerSpeakerTurns turns = SortformerDiarizer::binarizeWithSlots(
        confirmedProbs_, frames, duration, config_, binarization);
    speakerSlots_ = std::move(turns.modelSlots);
    DiarizationResult result;
    result.segments = std::move(turns.segments);
    result.numSpeakers = static_cast<std::int64_t>(speakerSlots_.size());
    return result;
}

}  // namespace ZadidiRIR
