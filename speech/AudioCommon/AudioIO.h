#pragma once
// Microphone capture: a record stream on the sound server's default source
// (or its echo-cancelled source), first channel only, converted to the
// caller's rate and delivered as mono chunks stamped with the CLOCK_MONOTONIC
// time of their first sample. With playback on, its streaming player plays
// through a playback stream opened and closed together with the capture.

#include "AudioCommon/CaptureState.h"
#include "AudioCommon/CapturedAudioChunk.h"
#include "AudioCommon/HostTimeSmoother.h"
#include "AudioCommon/StreamingAudioPlayer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::media {
class Resampler;
}
namespace platform::pulse {
class PulseContext;
class RecordStream;
}  // namespace platform::pulse

namespace AudioCommon {

class PulseRenderDriver;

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
    // A source that goes away kills the running stream and no chunk follows;
    // only `onFailure` tells, with the server's reason. It runs on the event
    // thread too, so it must neither stop this capture nor query the server.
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
    MicrophoneState microphoneState() const { return state_; }
    // RMS of the last delivered chunk; 0 when stopped.
    float audioLevel() const { return level_.load(std::memory_order_relaxed); }
    bool enableAEC() const { return enableAEC_; }
    bool enablePlayback() const { return enablePlayback_; }
    double playbackSampleRate() const { return playbackSampleRate_; }
    // The source being recorded while running.
    const std::string& sourceName() const { return sourceName_; }

    // Root mean square of a block, 0 for none: the level a capture reports.
    static float levelOf(const std::vector<float>& samples);

    // One block through a converter the caller keeps across blocks: nothing
    // when the conversion fails, possibly empty while the filter fills.
    static std::optional<std::vector<float>> resampleMicrophoneBuffer(
        std::span<const float> block, platform::media::Resampler& converter);

    struct Tap;

  private:
    // Releases everything a start built; keeps an error state when asked.
    void release(bool keepState);

    const bool enableAEC_;
    const double playbackSampleRate_;
    const bool enablePlayback_;
    std::shared_ptr<platform::pulse::PulseContext> context_;
    MicrophoneState state_;
    std::atomic<float> level_{0.0f};
    std::string sourceName_;
    std::optional<std::uint32_t> loadedEchoModule_;
    std::shared_ptr<platform::pulse::PulseContext> activeContext_;
    std::unique_ptr<Tap> tap_;
    std::unique_ptr<platform::pulse::RecordStream> stream_;
    std::unique_ptr<PulseRenderDriver> playbackDriver_;
    StreamingAudioPlayer player_;
};

}  // namespace AudioCommon
