#pragma once
// The executor of app tests: queued work runs only when the test drains the
// queue, time is virtual and moves only when the test advances it, and
// background work is either held until released or started at once on a
// worker (so a loopback fake can answer it). Nothing here waits on the wall
// clock except for a worker the test started.

#include "OrvoRuntime/MainExecutor.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace OrvoRuntime {

class ManualMainExecutor final : public MainExecutor {
  public:
    enum class BackgroundMode {
        held,       // jobs wait for releaseBackground()
        immediate,  // each job starts at once on its own worker thread
    };

    // The constructing thread is the main thread.
    explicit ManualMainExecutor(BackgroundMode mode = BackgroundMode::held, double start = 0);
    // Stops workers' stop tokens as the app's executor does, then waits for
    // workers still running; queued work and timers are dropped.
    ~ManualMainExecutor() override;

    ManualMainExecutor(const ManualMainExecutor&) = delete;
    ManualMainExecutor& operator=(const ManualMainExecutor&) = delete;

    void post(std::function<void()> work) override;
    double now() const override;
    bool isMainThread() const override;

    void setBackgroundMode(BackgroundMode mode);

    // Runs queued work, including work queued meanwhile, until the queue is
    // empty; returns how many items ran. Time does not move.
    std::size_t runQueued();
    // Moves virtual time forward, firing due timers in deadline order (ties
    // in the order they were started) and running the queue after each.
    void advance(double seconds);
    void advanceTo(double time);
    // Moves to the earliest timer and fires it; false when none is pending.
    bool advanceToNextTimer();
    // What setting the wall clock does: every wall-clock timer fires at
    // once, in deadline order, running the queue after each; time does not
    // move. Returns how many fired.
    std::size_t setWallClock();
    // Runs every held job on a worker, one after another, joining each.
    // Their results are queued, not yet resumed.
    std::size_t releaseBackground();
    // Blocks until no immediate-mode worker is running.
    void waitForBackground();
    // Runs the queue and waits for immediate workers until neither has
    // anything left; time does not move.
    void drain();

    std::size_t queuedCount() const;
    std::size_t timerCount() const;
    std::size_t heldCount() const;

    // Drives the executor until the task is done and returns its value (or
    // rethrows its failure): drains, then advances to the next timer.
    // Throws std::logic_error when the task can never finish (it waits for
    // held background work or for nothing at all).
    template <class T>
    T runUntilDone(QCoro::Task<T> task);

  protected:
    std::uint64_t startTimer(double seconds, std::function<void()> fire) override;
    void cancelTimer(std::uint64_t id) override;
    std::uint64_t startWallClockTimer(double seconds, std::function<void()> fire) override;
    void startBackground(std::function<void()> job) override;

  private:
    struct TimerKey {
        double deadline;
        std::uint64_t id;
        bool operator<(const TimerKey& other) const {
            return deadline != other.deadline ? deadline < other.deadline : id < other.id;
        }
    };

    void driveUntil(const std::function<bool()>& done);

    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable workersDone_;
    std::deque<std::function<void()>> queue_;
    std::deque<std::function<void()>> held_;
    std::vector<std::thread> workers_;
    std::size_t runningWorkers_ = 0;
    BackgroundMode mode_;
    // Timers are touched on the main thread only.
    std::map<TimerKey, std::function<void()>> timers_;
    std::map<std::uint64_t, double> timerDeadlines_;
    std::set<std::uint64_t> wallClockTimers_;
    std::uint64_t nextTimer_ = 1;
    double now_;
};

namespace detail {

template <class T>
struct Captured {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, Unit, T>> value;
    std::exception_ptr failure;
};

template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Captured<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value.emplace();
        } else {
            out->value.emplace(co_await task);
        }
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

}  // namespace detail

template <class T>
T ManualMainExecutor::runUntilDone(QCoro::Task<T> task) {
    auto out = std::make_shared<detail::Captured<T>>();
    detail::capture(std::move(task), out);
    driveUntil([&] { return out->done; });
    if (out->failure) std::rethrow_exception(out->failure);
    if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

}  // namespace OrvoRuntime
