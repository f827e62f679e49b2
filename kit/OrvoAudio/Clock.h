#pragma once
// The pipeline's time: seconds on a clock's own time line. Paced sources
// sleep on it; tests drive a TestClock by hand.

#include "Clock/Clock.h"
#include "Clock/ManualClock.h"

#include <stop_token>

namespace OrvoAudio {

using PipelineClock = platform::Clock;

// Sleepers resume in deadline order, ties in registration order, never while
// the clock's lock is held; a stop token cancels a sleeper.
using TestClock = platform::ManualClock;

// The clock of real recordings: seconds since construction on the boot-time
// clock, which keeps counting while the machine sleeps.
class SystemClock final : public platform::Clock {
  public:
    SystemClock() : origin_(base_.now()) {}

    double now() const override { return base_.now() - origin_; }

    // A deadline already reached, or one that is not a number, returns at
    // once. Throws platform::CancellationError when `stop` fires.
    void sleep(double deadline, std::stop_token stop = {}) override;

  private:
    platform::SystemClock base_;
    double origin_;
};

}  // namespace OrvoAudio
