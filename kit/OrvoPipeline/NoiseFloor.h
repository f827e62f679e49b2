#pragma once
// The microphone's background level over the whole recording: a histogram of
// 20 ms frame levels in 1 dB bins, reported as a low percentile. Locked, so
// the microphone track adds while other tasks read.

#include "OrvoPipeline/DroppedInput.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace OrvoPipeline {

class NoiseFloor {
  public:
    static constexpr std::size_t frame = 320;

    // `percentile` is the fraction of frames lying below the reported floor.
    explicit NoiseFloor(double percentile) : percentile_(percentile) {}

    // Counts every whole frame the samples complete; the rest waits for the
    // next call. A frame whose level is not finite is dropped and counted.
    void add(std::span<const float> samples);

    // In dB; absent until 100 frames (2 s) have been counted.
    std::optional<double> floorDB() const;

    double percentile() const { return percentile_; }
    std::int64_t droppedFrames() const;

  private:
    mutable std::mutex mutex_;
    std::array<std::int64_t, 121> bins_{};  // bin i: frames at i - 120 dB
    std::int64_t count_ = 0;
    std::vector<float> pending_;
    DroppedInput dropped_{"NoiseFloor"};
    const double percentile_;
};

}  // namespace OrvoPipeline
