#pragma once
// Plays audio that is being generated piece by piece, without gaps: chunks
// of mono floats go into a ring that a render driver pulls from. Playback
// starts after a pre-buffer (or once the producer says nothing more comes),
// leading silence is skipped and the first audible chunk faded in, underruns
// are counted, and the owner is told once per generation when all of it has
// been played.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

namespace platform {
class Clock;
}

namespace AudioCommon {

class AudioOutput;
class AudioRenderDriver;

class StreamingAudioPlayer {
  public:
    // Hands a job to the queue the player's events run on (the app's main
    // queue).
    using Post = std::function<void(std::function<void()>)>;

    struct Environment {
        Post post;                               // empty: a thread of the player's own
        std::shared_ptr<platform::Clock> clock;  // null: the system clock
        std::shared_ptr<AudioOutput> output;     // null: the default sound server
    };

    StreamingAudioPlayer();
    explicit StreamingAudioPlayer(Environment environment);
    ~StreamingAudioPlayer();
    StreamingAudioPlayer(const StreamingAudioPlayer&) = delete;
    StreamingAudioPlayer& operator=(const StreamingAudioPlayer&) = delete;

    // Settings; the durations take effect at the next start or attach.
    void setPreBufferDuration(double seconds);
    void setStartupPrerollDuration(double seconds);
    void setStartupFadeInDuration(double seconds);
    void setRingBufferDuration(double seconds);
    // Runs on the event queue, or on the producer's thread when
    // markGenerationComplete() finds nothing to play.
    void setOnPlaybackFinished(std::function<void()> callback);
    double preBufferDuration() const;
    double startupPrerollDuration() const;
    double startupFadeInDuration() const;
    double ringBufferDuration() const;

    // Opens an output of the player's own at `sampleRate` (after stop());
    // throws when it cannot be started. A rate that is not positive starts
    // nothing.
    void start(double sampleRate);
    // Without a driver, opens an own output at its default rate; failures
    // are dropped.
    void ensureStandaloneEngine();
    // Hangs the player on somebody else's driver, at its rate; the owner
    // starts and stops that driver and detaches before releasing it.
    void attach(AudioRenderDriver& driver);
    void detach(AudioRenderDriver& driver);
    // Nothing: playback starts by the pre-buffer rules.
    void startPlayback() {}

    // Mono samples at any rate, converted to the driver's rate when needed;
    // nothing plays without a driver.
    void play(std::span<const float> samples, int sampleRate);
    // Mono samples at the driver's rate.
    void scheduleChunk(std::span<const float> chunk);
    void markGenerationComplete();
    void resetGeneration();
    // Returns once nothing plays; throws platform::CancellationError when
    // `stop` fires first.
    void waitForCompletion(std::stop_token stop = {});
    // Drops what is buffered at once and marks the player not playing.
    void fadeOutAndStop();
    // Stops an own output, clears the generation and forgets the driver.
    void stop();

    std::int64_t totalWritten() const;
    std::int64_t totalWrittenSamples() const { return totalWritten(); }
    std::int64_t underflowCount() const;
    bool isPlaying() const;
    // The rate of the driver the player plays through; 0 without one.
    double sampleRate() const;

    // Fades a list in from exactly 0 over `fadeInDuration` (a smoothstep,
    // at least the first two samples) and puts `prerollDuration` of zeros
    // in front.
    static std::vector<float> startupDeclick(std::vector<float> samples, double sampleRate,
                                             double prerollDuration, double fadeInDuration);

    // Completion polling period and the wait's period.
    static constexpr double pollInterval = 0.2;
    static constexpr double waitInterval = 0.05;
    // Root mean square below which a leading chunk counts as silence.
    static constexpr float silenceThreshold = 0.005f;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace AudioCommon
