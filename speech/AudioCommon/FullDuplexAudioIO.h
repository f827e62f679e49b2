#pragma once
// Microphone capture and playback of generated audio at the same time on one
// sound server connection, optionally from the echo-cancelled microphone.
// Captured audio leaves as mono blocks at the input rate; audio to play comes
// in as mono blocks at the output rate, is converted to the sink's rate and
// collected until a prebuffer of blocks is full, then played, with a larger
// prebuffer after every underrun.

#include "AudioCommon/CaptureState.h"
#include "Error/Error.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {
class Resampler;
}
namespace platform::pulse {
class PulseContext;
}

namespace AudioCommon {

class SerialWorker;

class FullDuplexAudioError : public platform::Error {
  public:
    enum class Kind { invalidConfiguration, invalidDeviceFormat };

    static FullDuplexAudioError invalidConfiguration(const std::string& message);
    static FullDuplexAudioError invalidDeviceFormat();

    Kind kind() const { return kind_; }
    // The validation message of invalidConfiguration.
    const std::string& message() const { return message_; }

  private:
    FullDuplexAudioError(Kind kind, std::string message, const std::string& text);
    Kind kind_;
    std::string message_;
};

class FullDuplexAudioIO {
  public:
    struct Configuration {
        std::int64_t inputSampleRate = 0;   // Hz of the captured blocks
        std::int64_t outputSampleRate = 0;  // Hz of the blocks given for playback
        std::uint32_t inputBufferFrames = 0;
        std::int64_t playbackPrebufferFrames = 0;  // blocks before playback starts, 1 to 32
        bool enableAEC = false;

        // Throws FullDuplexAudioError::invalidConfiguration with the first
        // failing rule.
        void validate() const;
        bool operator==(const Configuration&) const = default;
    };

    struct Statistics {
        std::int64_t scheduledBuffers = 0;
        std::int64_t completedBuffers = 0;
        std::int64_t underruns = 0;
        float microphoneLevel = 0;
        bool operator==(const Statistics&) const = default;
    };

    // stopped, running, or error (the run that failed, with its message).
    using State = CaptureState;

    // Touches no device. Without a context (its owner's connection), each
    // start makes a connection of its own to the default sound server.
    explicit FullDuplexAudioIO(Configuration configuration,
                               std::shared_ptr<platform::pulse::PulseContext> context = nullptr);
    ~FullDuplexAudioIO();
    FullDuplexAudioIO(const FullDuplexAudioIO&) = delete;
    FullDuplexAudioIO& operator=(const FullDuplexAudioIO&) = delete;

    const Configuration& configuration() const { return configuration_; }

    // Validates and (re)starts. `onSamples` runs on the sound server's event
    // thread. Throws FullDuplexAudioError or platform::pulse::PulseError.
    void start(std::function<void(const std::vector<float>&)> onSamples);
    // Harmless when nothing runs; not from inside onSamples.
    void stop();
    // Mono samples at the output rate; ignored unless running.
    void schedulePlayback(const std::vector<float>& samples);
    Statistics statistics() const;
    State state() const;
    // What the default microphone is called, or "Default microphone".
    std::string microphoneName() const;

    struct Node;
    struct Engine;

  private:
    std::shared_ptr<platform::pulse::PulseContext> connection() const;
    void fail(const std::string& message);
    // On the playback queue.
    void convertAndEnqueue(std::vector<float> block);
    void enqueue(std::vector<float> buffer);
    void scheduleBuffer(std::vector<float> buffer, const std::shared_ptr<Node>& node,
                        std::uint64_t generation);
    void bufferCompleted(const Node* node, std::uint64_t generation);
    void collectCompletions();

    const Configuration configuration_;
    std::shared_ptr<platform::pulse::PulseContext> context_;

    mutable std::mutex lock_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Node> playerNode_;
    std::optional<double> playbackSourceFormat_;
    std::optional<double> playbackFormat_;
    std::shared_ptr<platform::media::Resampler> playbackConverter_;
    State audioState_;
    std::int64_t playbackPrebufferTarget_ = 0;
    bool playbackStarted_ = false;
    std::uint64_t playbackGeneration_ = 0;
    bool stopping_ = false;
    std::int64_t scheduledBuffers_ = 0;
    std::int64_t completedBuffers_ = 0;
    std::int64_t underruns_ = 0;
    float microphoneLevel_ = 0;

    // Touched only on the playback queue (and by a start while nothing runs).
    std::deque<std::vector<float>> prebuffer_;

    // Last, so it finishes its jobs while everything they touch still exists.
    std::unique_ptr<SerialWorker> playbackQueue_;
};

}  // namespace AudioCommon
