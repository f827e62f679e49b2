/*
 * Cuts incoming samples into fixed-size chunks, scores each one and feeds the probability to a
 * state machine that appends events. Both process and flush go through score, which advances the
 * chunk count, the audio history and the state in that order. Event times come from the chunk
 * count, not from a clock, while the turn's audio is tracked by absolute sample number. With an
 * end-of-turn model, a long enough pause is either ended or held, depending on how that model
 * rates the audio since the turn began.
 */
#include "ZadidiRIR/StreamingVADProcessor.h"

#include <algorithm>

namespace ZadidiRIR {

// The size and rate are read through model_, not the parameter, which has been moved from by then;
// this relies on model_ being declared before them.
StreamingVADProcessor::StreamingVADProcessor(
    std::shared_ptr<AudioCommon::StreamingVADProvider> model, const VADConfig& config,
    std::shared_ptr<AudioCommon::TurnCompletionProvider> turnCompletion,
    const TurnCompletionConfig& turnCompletionConfig)
    : model_(std::move(model)),
      config_(config),
      chunkSize_(model_->chunkSize()),
      sampleRate_(model_->inputSampleRate()),
      chunkDuration_(static_cast<float>(chunkSize_) / static_cast<float>(sampleRate_)),
      turnCompletion_(std::move(turnCompletion)),
      turnConfig_(turnCompletionConfig) {}

bool StreamingVADProcessor::isHoldingTurn() const {
    return state_.kind == Kind::held || state_.kind == Kind::heldPendingSpeech;
}

std::vector<VADEvent> StreamingVADProcessor::process(std::span<const float> samples) {
    buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    std::vector<VADEvent> events;
    const auto size = static_cast<std::size_t>(chunkSize_);
    std::size_t consumed = 0;
    // The samples are erased once after the loop, so the spans into buffer_ hold while scoring.
    // With 512-sample chunks, 1200 buffered samples give two chunks and leave 176.
    for (; buffer_.size() - consumed >= size; consumed += size) {
        score(std::span<const float>(buffer_).subspan(consumed, size), events);
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed));
    return events;
}

void StreamingVADProcessor::score(std::span<const float> chunk, std::vector<VADEvent>& events) {
    const float p = model_->processChunk(chunk);
    // Taken before the count goes up, so t0 is the start of this chunk: with ten chunks of 0.032 s
    // behind it, 0.32 s.
    const float t0 = chunkDuration_ * static_cast<float>(chunkCount_);
    ++chunkCount_;
    // Must come before processProb: beginTurn expects processedSamples_ to include this chunk, and
    // turnAudio has to end with it.
    rememberAudio(chunk);
    processProb(p, t0, events);
}

std::vector<VADEvent> StreamingVADProcessor::flush() {
    std::vector<VADEvent> events;
    if (!buffer_.empty()) {
        std::vector<float> chunk = std::move(buffer_);
        buffer_.clear();
        // The padded chunk advances the clock by a whole chunk, so the end time below includes the
        // zeros.
        chunk.resize(static_cast<std::size_t>(chunkSize_), 0.0f);
        score(chunk, events);
    }
    const float end = currentTime();
    const State open = state_;
    switch (open.kind) {
        // processProb tests the duration only from the chunk after the opening one, so a candidate
        // can already be long enough here.
        case Kind::pendingSpeech:
            if (end - open.start >= config_.minSpeechDuration) {
                events.push_back(SpeechStarted{open.start});
                events.push_back(SpeechEnded{{open.start, end}});
            }
            break;
        case Kind::speech:
            events.push_back(SpeechEnded{{open.start, end}});
            break;
        case Kind::pendingSilence:
        case Kind::held:
        case Kind::heldPendingSpeech:
            // The region closes at the pause start, which leaves out the silence and any
            // resumption not yet confirmed.
            events.push_back(SpeechEnded{{open.start, open.pause}});
            break;
        case Kind::silence:
            break;
    }
    // Only the state is cleared; the chunk count and the model's own state carry on, so later
    // event times continue from here.
    state_ = State{};
    return events;
}

void StreamingVADProcessor::reset() {
    buffer_.clear();
    recentAudio_.clear();
    chunkCount_ = 0;
    processedSamples_ = 0;
    turnStartSample_ = 0;
    lastTurnProbability_.reset();
    state_ = State{};
    model_->resetState();
}

void StreamingVADProcessor::processProb(float p, float t0, std::vector<VADEvent>& events) {
    const float t1 = t0 + chunkDuration_;
    const float maxSilence = turnConfig_.maxSilenceDuration;
    State& s = state_;
    switch (s.kind) {
        case Kind::silence:
            if (p >= config_.onset) {
                beginTurn();
                s = State{Kind::pendingSpeech, t0};
            }
            break;
        case Kind::pendingSpeech:
            // Between the thresholds a candidate survives: with onset 0.5 and offset 0.35, a chunk
            // at 0.4 neither opens a candidate nor cancels one.
            if (p < config_.offset) {
                s = State{};
            } else if (t1 - s.start >= config_.minSpeechDuration) {
                // The event comes late but carries the opening time. At 0.032 s per chunk, a 0.25
                // s minimum is met on the eighth chunk, at 0.256 s.
                s.kind = Kind::speech;
                events.push_back(SpeechStarted{s.start});
            }
            break;
        case Kind::speech:
            if (p < config_.offset) s = State{Kind::pendingSilence, s.start, t0};
            break;
        case Kind::pendingSilence:
            // Only a return to onset cancels the pause; a chunk between the thresholds lets it run
            // on. No event is sent, because the region was never closed.
            if (p >= config_.onset) {
                s = State{Kind::speech, s.start};
            } else if (t1 - s.pause < config_.minSilenceDuration) {
                // the pause is still short
            } else if (!turnCompletion_ || turnFinished()) {
                events.push_back(SpeechEnded{{s.start, s.pause}});
                s = State{};
            } else {
                // The model is asked once per pause, since the held states do not call it. From
                // here resumed speech, the silence limit, a flush or a reset ends the wait.
                s.kind = Kind::held;
            }
            break;
        case Kind::held:
            if (p >= config_.onset) {
                s = State{Kind::heldPendingSpeech, s.start, s.pause, t0};
            } else if (maxSilence > 0 && t1 - s.pause >= maxSilence) {
                events.push_back(SpeechEnded{{s.start, s.pause}});
                s = State{};
            }
            break;
        case Kind::heldPendingSpeech:
            // The limit still runs from the original pause and is tested before the resumption is
            // confirmed. A resumption that comes too late therefore becomes a candidate for a new
            // region instead of extending the old one.
            if (maxSilence > 0 && t1 - s.pause >= maxSilence) {
                events.push_back(SpeechEnded{{s.start, s.pause}});
                if (p >= config_.offset) {
                    const float resume = s.resume;
                    beginTurn();
                    s = State{Kind::pendingSpeech, resume};
                } else {
                    s = State{};
                }
            } else if (p < config_.offset) {
                s = State{Kind::held, s.start, s.pause};
            } else if (t1 - s.resume >= config_.minSpeechDuration) {
                // The pause is absorbed without an event, and the region keeps its first start.
                s = State{Kind::speech, s.start};
            }
            break;
    }
}

bool StreamingVADProcessor::turnFinished() {
    // An exception from the model ends the turn, as if no model were set, so it neither reaches
    // the caller nor leaves the turn on hold.
    try {
        const float p = turnCompletion_->turnCompleteProbability(turnAudio(), sampleRate_);
        lastTurnProbability_ = p;
        // Not a number counts as finished, like an answer at the threshold.
        return !(p < turnConfig_.threshold);
    } catch (...) {
        lastTurnProbability_.reset();
        return true;
    }
}

void StreamingVADProcessor::rememberAudio(std::span<const float> chunk) {
    processedSamples_ += static_cast<std::int64_t>(chunk.size());
    if (!turnCompletion_) return;
    recentAudio_.insert(recentAudio_.end(), chunk.begin(), chunk.end());
    // Eight seconds of history, 128000 samples at 16 kHz; older samples are dropped from the
    // front.
    const auto limit = static_cast<std::size_t>(8 * sampleRate_);
    if (recentAudio_.size() > limit) {
        recentAudio_.erase(
            recentAudio_.begin(),
            recentAudio_.begin() + static_cast<std::ptrdiff_t>(recentAudio_.size() - limit));
    }
}

void StreamingVADProcessor::beginTurn() {
    const auto preRoll =
        static_cast<std::int64_t>(turnConfig_.preRollDuration * static_cast<float>(sampleRate_));
    // The opening chunk is already counted, hence the subtraction of chunkSize_. At 16 kHz with
    // 512-sample chunks and 0.5 s of pre-roll, 16384 processed samples give 16384 - 512 - 8000 =
    // 7872.
    turnStartSample_ = std::max<std::int64_t>(0, processedSamples_ - chunkSize_ - preRoll);
}

std::vector<float> StreamingVADProcessor::turnAudio() const {
    // The absolute number of the oldest sample kept; a turn that began earlier is cut to the
    // history. With 200000 processed and 128000 kept, this is 72000, and a turn start of 80000
    // gives an offset of 8000.
    const std::int64_t first = processedSamples_ - static_cast<std::int64_t>(recentAudio_.size());
    const std::int64_t from = std::max(turnStartSample_, first) - first;
    return std::vector<float>(recentAudio_.begin() + static_cast<std::ptrdiff_t>(from),
                              recentAudio_.end());
}

}  // namespace ZadidiRIR
