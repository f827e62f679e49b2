#pragma once
// Time as seconds (double) behind an interface, so anything that waits can be
// driven by a manual clock in tests.

#include <stop_token>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;

    // Seconds on this clock's own time line.
    virtual double now() const = 0;

    // Returns once now() >= deadline. Throws CancellationError if the stop
    // token fires first.
    virtual void sleep(double deadline, std::stop_token stop = {}) = 0;

    void sleepFor(double seconds, std::stop_token stop = {}) { sleep(now() + seconds, stop); }
};

// CLOCK_BOOTTIME: keeps counting while the machine is suspended, so a
// deadline set before a suspend is honoured after it.
class SystemClock final : public Clock {
  public:
    double now() const override;
    void sleep(double deadline, std::stop_token stop = {}) override;
};

}  // namespace platform
