#pragma once
// Turns a live stream of samples into speech start and end events: chunks go
// to a chunk scorer, and a six-state machine with onset/offset hysteresis,
// minimum speech and pause durations, and (with an end-of-turn model) holds
// across pauses in which the speaker has not finished. One owner calls
// process, flush and reset in sequence.

#include "AudioCommon/SpeechModels.h"
#include "AudioCommon/SpeechSegments.h"
#include "ZadidiRIR/VADConfig.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace ZadidiRIR {

// Times are seconds since creation or the last reset, in single precision.
struct SpeechStarted {
    float time = 0;  // start of the chunk at which the region began
    friend bool operator==(const SpeechStarted&, const SpeechStarted&) = default;
};
struct SpeechEnded {
    // Start of the matching SpeechStarted; end at the pause start (or the
    // end of the consumed audio when a flush closes a region in speech).
    AudioCommon::SpeechSegment segment;
    friend bool operator==(const SpeechEnded& a, const SpeechEnded& b) {
        return a.segment.startTime == b.segment.startTime && a.segment.endTime == b.segment.endTime;
    }
};
using VADEvent = std::variant<SpeechStarted, SpeechEnded>;

class StreamingVADProcessor {
  public:
    // Chunk size and rate come from the provider; a chunk lasts
    // chunkSize / sampleRate seconds (exactly 0.032f for Silero). Creation
    // leaves the provider's state alone.
    StreamingVADProcessor(
        std::shared_ptr<AudioCommon::StreamingVADProvider> model,
        const VADConfig& config = VADConfig::sileroDefault(),
        std::shared_ptr<AudioCommon::TurnCompletionProvider> turnCompletion = nullptr,
        const TurnCompletionConfig& turnCompletionConfig = TurnCompletionConfig::defaultConfig());

    // Events of every whole chunk now buffered, in order; a remainder waits.
    std::vector<VADEvent> process(std::span<const float> samples);
    // Scores the remainder padded with zeros and closes any open region. The
    // stream may continue afterwards.
    std::vector<VADEvent> flush();
    // Back to a new processor's state, and the provider's state reset.
    void reset();

    float currentTime() const { return chunkDuration_ * static_cast<float>(chunkCount_); }
    bool isHoldingTurn() const;
    std::optional<float> lastTurnCompletionProbability() const { return lastTurnProbability_; }

  private:
    enum class Kind { silence, pendingSpeech, speech, pendingSilence, held, heldPendingSpeech };
    struct State {
        Kind kind = Kind::silence;
        float start = 0;   // candidate, region or turn start
        float pause = 0;   // pause start
        float resume = 0;  // start of the candidate resumption
    };

    void score(std::span<const float> chunk, std::vector<VADEvent>& events);
    void processProb(float p, float t0, std::vector<VADEvent>& events);
    void rememberAudio(std::span<const float> chunk);
    void beginTurn();
    std::vector<float> turnAudio() const;
    bool turnFinished();

    std::shared_ptr<AudioCommon::StreamingVADProvider> model_;
    VADConfig config_;
    std::int64_t chunkSize_;
    std::int64_t sampleRate_;
    float chunkDuration_;
    std::shared_ptr<AudioCommon::TurnCompletionProvider> turnCompletion_;
    TurnCompletionConfig turnConfig_;

    std::vector<float> buffer_;
    std::int64_t chunkCount_ = 0;
    std::deque<float> recentAudio_;
    std::int64_t processedSamples_ = 0;
    std::int64_t turnStartSample_ = 0;
    std::optional<float> lastTurnProbability_;
    State state_;
};

}  // namespace ZadidiRIR
