#pragma once
// Bookkeeping for a stage whose output lags its input by a fixed number of
// samples: drops the first `latency` output samples, never hands on more than
// was consumed, and tells the stage at flush how much it still owes.
//
// Protocol: per input block call willConsume(n), run the stage and return
// emit(output). At flush, while owed() > 0, push silence through the stage
// (without willConsume) and append emit(output).

#include <cstdint>
#include <span>
#include <vector>

namespace OrvoPipeline {

class LatencyCompensator {
  public:
    explicit LatencyCompensator(std::int64_t latency) : latency_(latency < 0 ? 0 : latency) {}

    std::int64_t latency() const { return latency_; }
    std::int64_t owed() const { return consumed_ - emitted_; }

    void willConsume(std::int64_t count) { consumed_ += count; }
    std::vector<float> emit(std::span<const float> output);

  private:
    std::int64_t latency_;
    std::int64_t consumed_ = 0;
    std::int64_t produced_ = 0;  // stage output so far, dropped samples included
    std::int64_t emitted_ = 0;
};

}  // namespace OrvoPipeline
