/*
 * Runs app work step by step on the thread that built the executor, with a clock that is only a
 * number moved by the calls below. Posted work goes into a queue; timers sit in a map ordered by
 * deadline and then id; background jobs are held or given a thread, and hand results back through
 * the queue. One mutex guards what workers can reach, while the timer maps go without it.
 * Callbacks and jobs always run with the mutex released, because they may call back into the
 * executor.
 */
#include "OrvoRuntime/ManualMainExecutor.h"

#include <algorithm>

namespace OrvoRuntime {

ManualMainExecutor::ManualMainExecutor(BackgroundMode mode, double start)
    : mainThread_(std::this_thread::get_id()), mode_(mode), now_(start) {}

ManualMainExecutor::~ManualMainExecutor() {
    // Comes before the wait, since a job that waits for its stop token would keep the wait from
    // ending. Held jobs that were not released are dropped without running.
    stopBackgroundWork();
    waitForBackground();
}

void ManualMainExecutor::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

double ManualMainExecutor::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualMainExecutor::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

void ManualMainExecutor::setBackgroundMode(BackgroundMode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

std::size_t ManualMainExecutor::runQueued() {
    assertMainThread();
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return ran;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        ++ran;
    }
}

bool ManualMainExecutor::advanceToNextTimer() {
    assertMainThread();
    if (timers_.empty()) return false;
    auto first = timers_.begin();
    // The callback is moved out and its entries erased before it runs, so it may start or cancel
    // timers, its own id included.
    std::function<void()> fire = std::move(first->second);
    {
        std::lock_guard lock(mutex_);
        now_ = std::max(now_, first->first.deadline);
    }
    timerDeadlines_.erase(first->first.id);
    wallClockTimers_.erase(first->first.id);
    timers_.erase(first);
    fire();
    runQueued();
    return true;
}

std::size_t ManualMainExecutor::setWallClock() {
    assertMainThread();
    // Those started by a firing one wait for the next setting.
    const std::uint64_t startedBefore = nextTimer_;
    std::size_t fired = 0;
    for (auto due = timers_.begin(); due != timers_.end();) {
        const std::uint64_t id = due->first.id;
        if (id >= startedBefore || !wallClockTimers_.contains(id)) {
            ++due;
            continue;
        }
        std::function<void()> fire = std::move(due->second);
        timerDeadlines_.erase(id);
        wallClockTimers_.erase(id);
        timers_.erase(due);
        fire();
        runQueued();
        ++fired;
        // The callback and the queue may have erased the next entry, so the scan restarts. With
        // wall-clock timers 1 and 3 and startedBefore 4, a timer 4 started by the first is skipped
        // and the result is 2.
        due = timers_.begin();
    }
    return fired;
}

void ManualMainExecutor::advance(double seconds) {
    advanceTo(now() + seconds);
}

void ManualMainExecutor::advanceTo(double time) {
    // Queued work may start timers, which must count from the time before the move: at 10, work
    // that sleeps 2 seconds is due at 12 within advance(5), not at 17.
    runQueued();
    while (!timers_.empty() && timers_.begin()->first.deadline <= time) advanceToNextTimer();
    {
        std::lock_guard lock(mutex_);
        // The clock never runs backwards: advanceTo(3) at time 5 leaves it at 5.
        now_ = std::max(now_, time);
    }
    runQueued();
}

std::size_t ManualMainExecutor::releaseBackground() {
    std::size_t released = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (held_.empty()) return released;
            job = std::move(held_.front());
            held_.pop_front();
        }
        // Joined without the mutex, which the job needs to post its result.
        std::thread(std::move(job)).join();
        ++released;
    }
}

void ManualMainExecutor::waitForBackground() {
    std::vector<std::thread> finished;
    {
        std::unique_lock lock(mutex_);
        workersDone_.wait(lock, [&] { return runningWorkers_ == 0; });
        finished.swap(workers_);
    }
    for (auto& worker : finished) worker.join();
}

void ManualMainExecutor::drain() {
    for (;;) {
        runQueued();
        {
            std::lock_guard lock(mutex_);
            // A worker posts its result before it lowers the count, so zero workers and an empty
            // queue, seen under one lock, mean no result is still on its way.
            if (runningWorkers_ == 0 && queue_.empty()) return;
        }
        waitForBackground();
    }
}

std::size_t ManualMainExecutor::queuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t ManualMainExecutor::timerCount() const {
    return timers_.size();
}

std::size_t ManualMainExecutor::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

std::uint64_t ManualMainExecutor::startTimer(double seconds, std::function<void()> fire) {
    assertMainThread();
    const std::uint64_t id = nextTimer_++;
    // A negative wait is due at once, at the present time.
    const double deadline = now() + std::max(0.0, seconds);
    timers_.emplace(TimerKey{deadline, id}, std::move(fire));
    timerDeadlines_.emplace(id, deadline);
    return id;
}

void ManualMainExecutor::cancelTimer(std::uint64_t id) {
    assertMainThread();
    auto found = timerDeadlines_.find(id);
    // An id that has fired or was cancelled is no longer here, so cancelling it again does
    // nothing.
    if (found == timerDeadlines_.end()) return;
    timers_.erase(TimerKey{found->second, id});
    timerDeadlines_.erase(found);
    wallClockTimers_.erase(id);
}

std::uint64_t ManualMainExecutor::startWallClockTimer(double seconds, std::function<void()> fire) {
    const std::uint64_t id = startTimer(seconds, std::move(fire));
    wallClockTimers_.insert(id);
    return id;
}

void ManualMainExecutor::startBackground(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (mode_ == BackgroundMode::held) {
        held_.push_back(std::move(job));
        return;
    }
    // Counted before the thread exists, so a wait begun right after this call cannot miss the job.
    ++runningWorkers_;
    workers_.emplace_back([this, job = std::move(job)] {
        job();
        std::lock_guard done(mutex_);
        --runningWorkers_;
        workersDone_.notify_all();
    });
}

void ManualMainExecutor::driveUntil(const std::function<bool()>& done) {
    for (;;) {
        drain();
        if (done()) return;
        // Time moves only once nothing can run at the present time and the task is still not done.
        if (advanceToNextTimer()) continue;
        if (heldCount() > 0) {
            throw std::logic_error("the task waits for held background work; release it first");
        }
        throw std::logic_error("the task waits for something this executor never resumes");
    }
}

}  // namespace OrvoRuntime
