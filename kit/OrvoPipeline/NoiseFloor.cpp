/*
 * Estimates the background level from a histogram of frame levels. add() cuts the incoming samples
 * into whole frames and counts each finite level, and floorDB() walks the bins from the quietest
 * up to the wanted percentile.
 */
#include "OrvoPipeline/NoiseFloor.h"

#include "OrvoPipeline/FrameLevel.h"

#include <algorithm>
#include <cmath>

namespace OrvoPipeline {

void NoiseFloor::add(std::span<const float> samples) {
    std::lock_guard lock(mutex_);
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    std::size_t taken = 0;
    while (pending_.size() - taken >= frame) {
        const double level = frameLevelDB(std::span<const float>(pending_.data() + taken, frame));
        taken += frame;
        if (!std::isfinite(level)) {
            dropped_.record("a frame whose level is not finite");
            continue;
        }
        // Levels beyond the range land in the outer bins. For example, -47.6 dB goes to bin 72 and
        // is read back as -48 dB.
        const double bin = std::clamp(std::round(level + 120.0), 0.0, 120.0);
        bins_[static_cast<std::size_t>(bin)] += 1;
        count_ += 1;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
}

std::optional<double> NoiseFloor::floorDB() const {
    std::lock_guard lock(mutex_);
    if (count_ < 100) return std::nullopt;
    // At 0.1 and 200 frames the target is 20, so the bin holding the 21st quietest frame gives the
    // floor.
    const auto target = static_cast<std::int64_t>(percentile_ * static_cast<double>(count_));
    std::int64_t running = 0;
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        running += bins_[i];
        if (running > target) return static_cast<double>(i) - 120.0;
    }
    return 0.0;
}

std::int64_t NoiseFloor::droppedFrames() const {
    std::lock_guard lock(mutex_);
    return dropped_.count();
}

}  // namespace OrvoPipeline
