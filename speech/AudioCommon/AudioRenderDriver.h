#pragma once
// What pulls a player's samples: a render callback asked for n mono frames
// at a time on the driver's own thread. The sound server's playback stream
// drives it in the app; a manual driver lets tests pull frames themselves.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::pulse {
class PulseContext;
class PlaybackStream;
}  // namespace platform::pulse

namespace AudioCommon {

class AudioRenderDriver {
  public:
    // Fills all of `out` (`frames` mono samples). Runs on the render thread:
    // it must not allocate and may block only briefly.
    using RenderCallback = std::function<void(float* out, std::size_t frames)>;

    virtual ~AudioRenderDriver() = default;
    virtual double sampleRate() const = 0;
    // Installs the callback (an empty one renders silence); once this
    // returns, the previous callback no longer runs.
    virtual void setRenderCallback(RenderCallback callback) = 0;
    // Starts pulling; throws when the output cannot be opened.
    virtual void start() = 0;
    // Stops pulling and releases the output; no callback runs afterwards.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

// Opens drivers for a player that runs an output of its own.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // A driver at `sampleRate`, not started yet.
    virtual std::unique_ptr<AudioRenderDriver> open(double sampleRate) = 0;
    // The rate the output runs at by itself. Throws when it cannot be asked.
    virtual double defaultSampleRate() = 0;
};

// A driver that renders only when a test asks.
class ManualRenderDriver final : public AudioRenderDriver {
  public:
    explicit ManualRenderDriver(double sampleRate) : rate_(sampleRate) {}

    double sampleRate() const override { return rate_; }
    void setRenderCallback(RenderCallback callback) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

    // One render request of `frames`; silence while stopped or without a
    // callback.
    std::vector<float> pull(std::size_t frames);

  private:
    mutable std::mutex mutex_;
    const double rate_;
    RenderCallback callback_;
    bool running_ = false;
};

// A mono float32 playback stream on the sound server.
class PulseRenderDriver final : public AudioRenderDriver {
  public:
    // An empty sink name plays to the default sink.
    PulseRenderDriver(std::shared_ptr<platform::pulse::PulseContext> context, double sampleRate,
                      std::string sinkName = {}, std::string streamName = "Playback");
    ~PulseRenderDriver() override;

    double sampleRate() const override { return rate_; }
    void setRenderCallback(RenderCallback callback) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

    // The stream while running, e.g. to ask what has been heard.
    platform::pulse::PlaybackStream* stream() const { return stream_.get(); }

  private:
    std::shared_ptr<platform::pulse::PulseContext> context_;
    const double rate_;
    const std::string sinkName_;
    const std::string streamName_;
    RenderCallback callback_;
    std::unique_ptr<platform::pulse::PlaybackStream> stream_;
};

// Drivers on the sound server: on a given connection, or each on a
// connection of its own to the default server when none is given.
class PulseAudioOutput final : public AudioOutput {
  public:
    explicit PulseAudioOutput(std::shared_ptr<platform::pulse::PulseContext> context = nullptr,
                              std::string sinkName = {});
    std::unique_ptr<AudioRenderDriver> open(double sampleRate) override;
    double defaultSampleRate() override;

  private:
    std::shared_ptr<platform::pulse::PulseContext> connection();

    std::shared_ptr<platform::pulse::PulseContext> context_;
    const std::string sinkName_;
};

}  // namespace AudioCommon
