#pragma once
// A meeting's track files played together through the sound server: each
// file decoded with the media reader, mixed to mono, brought to 48 kHz and
// summed from time zero; other rates keep their pitch. The position is what
// has been heard, from the playback stream's timing.

#include "AudioCommon/AudioComposition.h"

#include <memory>
#include <string>

namespace platform::pulse {
class PulseContext;
}

namespace AudioCommon {

class PulseAudioComposition final : public AudioComposition {
  public:
    static constexpr int outputRate = 48000;

    // Without a context, open() connects to the default sound server; an
    // empty sink name plays to the default sink.
    explicit PulseAudioComposition(std::shared_ptr<platform::pulse::PulseContext> context = nullptr,
                                   std::string sinkName = {});
    ~PulseAudioComposition() override;

    // Also opens the playback stream; throws platform::pulse::PulseError
    // when it cannot.
    std::vector<Track> open(const std::vector<std::filesystem::path>& files) override;
    void play(float rate) override;
    void pause() override;
    void setRate(float rate) override;
    void seek(double seconds) override;
    double position() const override;
    void setEndHandler(std::function<void()> handler) override;
    void setFailureHandler(std::function<void(const std::string&)> handler) override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace AudioCommon
