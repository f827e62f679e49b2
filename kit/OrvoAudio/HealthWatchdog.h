#pragma once
// Judges whether a live track delivers sound at all: waiting for audio,
// healthy, or silent from the very start for longer than a limit. Once one
// buffer with sound has been seen it stays healthy; the capture session has
// its own signal for silence later on. Not locked: its owner serialises it.

#include <cstdint>
#include <span>

namespace OrvoAudio {

class HealthWatchdog {
  public:
    struct Status {
        enum class Kind { healthy, waitingForAudio, silentSuspected };
        Kind kind = Kind::waitingForAudio;
        double seconds = 0;  // silence so far, for silentSuspected only

        static Status healthy() { return {Kind::healthy, 0}; }
        static Status waitingForAudio() { return {Kind::waitingForAudio, 0}; }
        static Status silentSuspected(double seconds) { return {Kind::silentSuspected, seconds}; }

        friend bool operator==(const Status&, const Status&) = default;
    };

    // Magnitudes at or below this count as silence.
    static constexpr float silenceThreshold = 1e-6f;

    HealthWatchdog(double sampleRate, double suspectAfterSeconds)
        : sampleRate_(sampleRate), suspectAfterSeconds_(suspectAfterSeconds) {}

    void observe(std::span<const float> samples);
    Status status() const;

    double sampleRate() const { return sampleRate_; }
    double suspectAfterSeconds() const { return suspectAfterSeconds_; }
    std::int64_t framesSeen() const { return framesSeen_; }
    std::int64_t nonSilentFrames() const { return nonSilentFrames_; }

  private:
    double sampleRate_;
    double suspectAfterSeconds_;
    std::int64_t framesSeen_ = 0;
    std::int64_t nonSilentFrames_ = 0;
    std::int64_t silentRunFrames_ = 0;
};

}  // namespace OrvoAudio
