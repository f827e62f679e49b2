#pragma once
// The host clock the capture devices stamp their chunks with: seconds of
// CLOCK_MONOTONIC, on which the live sources and the silence filler meet.

#include "Clock/Clock.h"

#include <stop_token>

namespace OrvoCapture {

class HostClock final : public platform::Clock {
  public:
    double now() const override;
    // Returns once now() >= deadline (at once for a past deadline or one
    // that is not a number). Throws platform::CancellationError when `stop`
    // fires first.
    void sleep(double deadline, std::stop_token stop = {}) override;
};

}  // namespace OrvoCapture
