#pragma once
// A clock that only moves when a test says so. Sleepers whose deadline is
// reached are resumed one at a time in deadline order, ties in the order they
// started sleeping; no sleeper is resumed while the clock's lock is held.

#include "Clock/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace platform {

class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 0) : now_(start) {}

    double now() const override;
    void sleep(double deadline, std::stop_token stop = {}) override;

    // Moves time forward (never back) and resumes every due sleeper in order,
    // waiting for each to leave sleep() before resuming the next.
    void advance(double seconds);
    void advanceTo(double time);

    std::size_t sleeperCount() const;

    // Runs on each resumed sleeper's thread before advance() moves on to the
    // next one, so a test can record the order in which sleepers resumed.
    void setResumeObserver(std::function<void(double deadline)> observer);

    // Blocks until at least `count` threads are asleep, or the real-time
    // timeout passes; returns whether they are. Lets a test advance only once
    // the code under test has reached its wait.
    bool waitForSleepers(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    struct Sleeper {
        double deadline;
        std::uint64_t order;
        bool resumed = false;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    std::list<Sleeper> sleepers_;
    std::function<void(double)> resumeObserver_;
    std::uint64_t nextOrder_ = 0;
    double now_;
};

}  // namespace platform
