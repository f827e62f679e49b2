#pragma once
// The app's executor: work is queued onto the Qt main thread's event loop,
// timers count on CLOCK_BOOTTIME (through one timerfd), so time spent
// suspended counts towards them, wall-clock timers on CLOCK_REALTIME (through
// another, which a set clock wakes), and background work runs on the executor's
// own thread pool. Built on the main thread, after the application object,
// and kept for the life of the process.

#include "OrvoRuntime/MainExecutor.h"

#include <memory>

namespace OrvoRuntime {

class QtMainExecutor final : public MainExecutor {
  public:
    QtMainExecutor();
    // Stops background work that takes a stop token, then waits for all
    // background work still running; queued work is dropped.
    ~QtMainExecutor() override;

    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(std::function<void()> work) override;
    double now() const override;
    bool isMainThread() const override;

  protected:
    std::uint64_t startTimer(double seconds, std::function<void()> fire) override;
    void cancelTimer(std::uint64_t id) override;
    std::uint64_t startWallClockTimer(double seconds, std::function<void()> fire) override;
    void startBackground(std::function<void()> job) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace OrvoRuntime
