#pragma once
// Converts mono audio between 16 kHz and 48 kHz by a factor of three with one
// fixed 127-tap windowed-sinc low-pass shared by both directions.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace OrvoPipeline {

class Resampler3x {
  public:
    enum class Direction { up, down };

    static constexpr int taps = 127;
    // The filter's group delay in 48 kHz samples (21 samples at 16 kHz).
    static constexpr int delay48k = 63;

    // The taps, computed once on first use; immutable afterwards.
    static const std::array<float, taps>& filter();

    // A streaming converter for one stream: keeps the filter history (and,
    // going down, the decimation phase) across calls, so successive blocks
    // give the same output as one long block. Its output lags its input by
    // `delay48k` samples at 48 kHz in either direction.
    explicit Resampler3x(Direction direction);

    Direction direction() const { return direction_; }

    // Up: exactly three times the input's length. Down: one sample for every
    // input sample met at phase 0, the remainder carried in the phase.
    std::vector<float> process(std::span<const float> samples);

    // One-shot conversions of a whole block with the filter delay removed, so
    // that output sample m lines up with input sample m (scaled by the rate).
    // Up returns 3n samples; down returns ceil(n / 3).
    static std::vector<float> upsampleBlock(std::span<const float> samples);
    static std::vector<float> downsampleBlock(std::span<const float> samples);

  private:
    static constexpr std::size_t historyLength = taps - 1;

    std::vector<float> upsample(std::span<const float> samples);
    std::vector<float> downsample(std::span<const float> samples);
    void keepHistory();

    Direction direction_;
    std::vector<float> history_;
    int phase_ = 0;
    // Reused between calls. Down: history followed by the new 48 kHz samples,
    // and the same split into its three phases. Up: every third sample of the
    // zero-stuffed signal (the others are zero).
    std::vector<float> working_;
    std::array<std::vector<float>, 3> phases_;
    std::vector<float> compact_;
};

}  // namespace OrvoPipeline
