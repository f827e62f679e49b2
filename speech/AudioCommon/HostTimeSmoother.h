#pragma once
// Turns jittery per-block time estimates of a capture stream into a steady
// time line: each block's time is the previous block's plus its sample
// count, re-anchored on the raw estimate only when the two drift apart by
// more than a tolerance: at once after a gap, by at most 1 ms a block when
// the line runs ahead, so block times always increase.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace AudioCommon {

class HostTimeSmoother {
  public:
    explicit HostTimeSmoother(double toleranceSeconds = 0.004)
        : toleranceNs_(toleranceSeconds * 1e9) {}

    // The CLOCK_MONOTONIC nanoseconds of a block's first sample, given the raw
    // estimate for it and the block's length at `rate`.
    std::uint64_t stamp(std::uint64_t rawFirstSampleNs, std::size_t frames, double rate);
    void reset() {
        next_.reset();
        previousStart_.reset();
    }
    // How often the time line was set anew from a raw estimate.
    std::uint64_t anchorCount() const { return anchors_; }

  private:
    static constexpr double kMaxBackwardStepNs = 1e6;

    double toleranceNs_;
    std::optional<double> next_;  // predicted time of the next block
    std::optional<double> previousStart_;
    std::uint64_t anchors_ = 0;
};

// Where a converter's output lies in time. The converter keeps its output
// aligned with its input, so output sample k stands for input position
// k * inputRate / outputRate; counting both sides gives the time of a
// converted block's first sample from the time its input ended.
class ConversionTimeline {
  public:
    ConversionTimeline(double inputRate, double outputRate)
        : inputRate_(inputRate), outputRate_(outputRate) {}

    // Records `inputFrames` fed (ending at inputEndNs) and `outputFrames`
    // produced; returns the time of the first of those output frames.
    double firstOutputNs(double inputEndNs, std::size_t inputFrames, std::size_t outputFrames) {
        inputTotal_ += inputFrames;
        const double outputPosition = static_cast<double>(outputTotal_) * inputRate_ / outputRate_;
        outputTotal_ += outputFrames;
        return inputEndNs - (static_cast<double>(inputTotal_) - outputPosition) / inputRate_ * 1e9;
    }

  private:
    double inputRate_;
    double outputRate_;
    std::uint64_t inputTotal_ = 0;
    std::uint64_t outputTotal_ = 0;
};

}  // namespace AudioCommon
