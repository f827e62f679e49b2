#pragma once
// System audio: what the other applications play, captured as mono chunks at
// the caller's rate, each stamped with the CLOCK_MONOTONIC time of its first
// sample. Each other application's playback stream on the default output,
// or on any other sound hardware (a headset a call app plays to), is
// recorded through its own monitor stream and the streams are mixed at the
// default output's rate, so Orvo's own playback (and that of excluded
// processes) is never captured. Follows changes of the default output and
// of its rate, and streams moving between outputs, while running.
// Nothing is recorded outside a start ... stop span.

#include "AudioCommon/CaptureState.h"
#include "AudioCommon/CapturedAudioChunk.h"
#include "AudioCommon/SystemAudioTapError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::pulse {
class PulseContext;
}

namespace AudioCommon {

class SystemAudioTap {
  public:
    static constexpr float silenceThreshold = 1e-6f;

    // Touches no audio object. Without a context (its owner's connection),
    // each start makes a connection of its own to the default sound server.
    SystemAudioTap(bool excludeCurrentProcess, std::vector<std::int32_t> excludedPIDs,
                   std::shared_ptr<platform::pulse::PulseContext> context = nullptr);
    ~SystemAudioTap();
    SystemAudioTap(const SystemAudioTap&) = delete;
    SystemAudioTap& operator=(const SystemAudioTap&) = delete;

    // Throws SystemAudioTapError: alreadyRunning unless stopped (also after a
    // failed start, until stop()), tapCreationFailed when the sound server
    // cannot be reached, formatReadFailed when the output has no usable
    // format. `onChunk` runs on the sound server's event thread. When the
    // connection to the sound server is lost the tap delivers nothing more,
    // its state turns to an error, and `onLost` runs once on a thread of the
    // tap's, from which the tap must not be stopped; a stop and a new start
    // connect again.
    void startTimestamped(std::int64_t targetSampleRate,
                          std::function<void(const CapturedAudioChunk&)> onChunk,
                          std::function<void(const std::string&)> onLost = {});
    void start(std::int64_t targetSampleRate,
               std::function<void(const std::vector<float>&)> onSamples);
    // Releases every stream and listener; harmless when nothing runs. Not
    // from inside onChunk.
    void stop();

    CaptureState captureState() const;
    bool excludeCurrentProcess() const { return excludeCurrentProcess_; }
    const std::vector<std::int32_t>& excludedPIDs() const { return excludedPIDs_; }
    // excludedPIDs, then the own process when excluded, without duplicates.
    std::vector<std::int32_t> effectiveExcludedPIDs() const;

    double tapSampleRate() const;
    std::uint64_t framesCaptured() const;
    std::uint64_t nonSilentFrames() const;
    float audioLevel() const;
    std::uint64_t deviceChanges() const;
    // Applications being recorded now.
    std::size_t capturedStreamCount() const;

    static std::string describeOSStatus(std::int32_t status) {
        return SystemAudioTapError::describeStatus(status);
    }
    static std::vector<float> monoMixdown(const std::vector<float>& interleaved,
                                          std::int64_t channels);
    static std::vector<float> monoMixdown(const std::vector<std::vector<float>>& planar);

    struct Impl;

  private:
    const bool excludeCurrentProcess_;
    const std::vector<std::int32_t> excludedPIDs_;
    std::shared_ptr<platform::pulse::PulseContext> context_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace AudioCommon
