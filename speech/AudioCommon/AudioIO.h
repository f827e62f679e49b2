#pragma once
// Microphone capture: a record stream on the sound server's default source
// (or its echo-cancelled source), its channels mixed down, converted to the
// caller's rate and delivered as mono chunks stamped with the CLOCK_MONOTONIC
// time of their first sample. The capture follows the default input while
// it runs. With playback on, its streaming player plays through a playback
// stream opened and closed together with the capture.

#include "AudioCommon/CaptureState.h"
#include "AudioCommon/CapturedAudioChunk.h"
#include "AudioCommon/HostTimeSmoother.h"
#include "AudioCommon/StreamingAudioPlayer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace platform::media {
class Resampler;
}
namespace platform::pulse {
class EventSubscription;
class PulseContext;
class RecordStream;
struct SourceInfo;
}  // namespace platform::pulse

namespace AudioCommon {

class PulseRenderDriver;

// The source a recording takes as the user's microphone: the default input,
// unless it is a monitor of an output (recording it would capture the call
// audio as the user's voice) or names no source (PipeWire's server names
// "@DEFAULT_SOURCE@" where it has none); then the first source that is no
// monitor. Nothing when every source is a monitor.
std::optional<std::string> microphoneOf(const std::string& defaultSource,
                                        const std::vector<platform::pulse::SourceInfo>& sources);

class AudioIO {
  public:
    // Frames per block handed to the converter (about 21 ms at 48 kHz).
    static constexpr std::size_t blockFrames = 1024;

    // Touches no audio device. Without a context (its owner's connection),
    // each start makes a connection of its own to the default sound server.
    AudioIO(bool enableAEC, double playbackSampleRate, bool enablePlayback,
            std::shared_ptr<platform::pulse::PulseContext> context = nullptr);
    ~AudioIO();
    AudioIO(const AudioIO&) = delete;
    AudioIO& operator=(const AudioIO&) = delete;

    // (Re)starts capture. `onChunk` runs on the sound server's event thread,
    // once per block, and must return quickly. Check microphoneState() after
    // a start that returned normally: an error state is a failed start.
    // Throws platform::pulse::PulseError when the echo canceller or the
    // stream cannot be started.
    // While it runs the capture follows the server's default input: a new
    // default, a recorded source that goes away, or a mixer moving the
    // stream onto a monitor starts it anew on the current default (through
    // a new echo canceller when asked for), with a converter for that
    // source's format. When no microphone is left `onFailure` tells, once,
    // with the reason; chunks follow again as soon as one is there. It runs
    // on a thread of the capture's own, so it must not stop this capture.
    void startMicrophoneTimestamped(std::int64_t targetSampleRate,
                                    std::function<void(const CapturedAudioChunk&)> onChunk,
                                    std::function<void(const std::string&)> onFailure = {});
    void startMicrophone(std::int64_t targetSampleRate,
                         std::function<void(const std::vector<float>&)> onSamples);
    // Ends capture and releases the stream (and an echo canceller this
    // object loaded); harmless when nothing runs. Not from inside onChunk.
    void stopMicrophone();

    // Plays through the capture's own playback stream while capture runs
    // with playback on.
    StreamingAudioPlayer& player() { return player_; }
    MicrophoneState microphoneState() const;
    // RMS of the last delivered chunk; 0 when stopped.
    float audioLevel() const { return level_.load(std::memory_order_relaxed); }
    bool enableAEC() const { return enableAEC_; }
    bool enablePlayback() const { return enablePlayback_; }
    double playbackSampleRate() const { return playbackSampleRate_; }
    // The source being recorded while running.
    std::string sourceName() const;

    // Root mean square of a block, 0 for none: the level a capture reports.
    static float levelOf(const std::vector<float>& samples);

    // One block through a converter the caller keeps across blocks: nothing
    // when the conversion fails, possibly empty while the filter fills.
    static std::optional<std::vector<float>> resampleMicrophoneBuffer(
        std::span<const float> block, platform::media::Resampler& converter);

    struct Tap;
    struct Wake;

  private:
    // Releases everything a start built; keeps an error state when asked.
    void release(bool keepState);
    // With `device_` held: picks the microphone, loads an echo canceller
    // over it when asked, and connects a stream and a tap for the format of
    // the source recorded. Sets an error state and returns false, or throws
    // platform::pulse::PulseError, when that cannot be done.
    bool openLocked();
    // With `device_` held: the stream, its tap and the canceller loaded for
    // them; the connection stays.
    void closeLocked();
    // With `device_` held: the server's events that may call for another
    // microphone wake the follower.
    void listenLocked();
    // The follower's thread: rechecks on the server's events, and now and
    // then while no microphone records.
    void follow(Wake& wake, std::stop_token stop);
    // Whether a stream runs afterwards.
    bool recheck();

    const bool enableAEC_;
    const double playbackSampleRate_;
    const bool enablePlayback_;
    std::shared_ptr<platform::pulse::PulseContext> context_;
    // Guards what a start builds, which the follower rebuilds.
    mutable std::mutex device_;
    MicrophoneState state_;
    std::atomic<float> level_{0.0f};
    std::string sourceName_;
    // The input chosen for the stream: the default one, or what stands in
    // for a default that is no microphone. With echo cancellation it is the
    // canceller's master, not the source recorded.
    std::string microphone_;
    std::optional<std::uint32_t> streamIndex_;
    std::optional<std::uint32_t> loadedEchoModule_;
    std::shared_ptr<platform::pulse::PulseContext> activeContext_;
    std::int64_t targetRate_ = 0;
    std::function<void(const CapturedAudioChunk&)> onChunk_;
    std::function<void(const std::string&)> onFailure_;
    // A loss was told and no stream has run since.
    bool lossTold_ = false;
    std::unique_ptr<Tap> tap_;
    std::unique_ptr<platform::pulse::RecordStream> stream_;
    std::shared_ptr<Wake> wake_;
    std::unique_ptr<platform::pulse::EventSubscription> events_;
    std::optional<std::jthread> follower_;
    std::unique_ptr<PulseRenderDriver> playbackDriver_;
    StreamingAudioPlayer player_;
};

}  // namespace AudioCommon
