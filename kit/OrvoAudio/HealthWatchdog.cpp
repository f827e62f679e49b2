/*
 * Sorts whole buffers into sounding or silent tallies, from which the verdict is worked out afresh
 * at each request.
 */
#include "OrvoAudio/HealthWatchdog.h"

#include <algorithm>
#include <cmath>

namespace OrvoAudio {

void HealthWatchdog::observe(std::span<const float> samples) {
    const auto n = static_cast<std::int64_t>(samples.size());
    framesSeen_ += n;
    // NaN compares false, so it never counts as sound.
    const bool sound = std::any_of(samples.begin(), samples.end(),
                                   [](float s) { return std::fabs(s) > silenceThreshold; });
    // One loud sample makes the whole buffer count as sound; an empty buffer changes nothing.
    if (sound) {
        nonSilentFrames_ += n;
        silentRunFrames_ = 0;
    } else {
        silentRunFrames_ += n;
    }
}

HealthWatchdog::Status HealthWatchdog::status() const {
    if (framesSeen_ == 0) return Status::waitingForAudio();
    if (nonSilentFrames_ > 0) return Status::healthy();
    // At 16000 Hz, 48000 silent frames give 3.0 s, which a limit of 3 already reports.
    const double seconds = static_cast<double>(silentRunFrames_) / sampleRate_;
    if (suspectAfterSeconds_ <= seconds) return Status::silentSuspected(seconds);
    return Status::healthy();
}

}  // namespace OrvoAudio
