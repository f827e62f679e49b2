#pragma once
// A counting semaphore whose waiters are served strictly in arrival order,
// the blocking stand-in for a suspending actor's queue of continuations.

#include "Error/Error.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>

namespace platform {

class FairSemaphore {
  public:
    explicit FairSemaphore(std::size_t permits) : permits_(permits) {}

    FairSemaphore(const FairSemaphore&) = delete;
    FairSemaphore& operator=(const FairSemaphore&) = delete;

    // Takes a permit, waiting behind every earlier waiter. Throws
    // CancellationError if the stop token fires first; a permit handed to
    // this waiter at the same moment is passed on, never lost.
    void acquire(std::stop_token stop = {}) {
        std::unique_lock lock(mutex_);
        if (waiters_.empty() && permits_ > 0) {
            --permits_;
            return;
        }
        Waiter self;
        waiters_.push_back(&self);
        changed_.wait(lock, stop, [&] { return self.granted; });
        if (self.granted) return;
        eraseWaiter(&self);
        throw CancellationError();
    }

    bool tryAcquire() {
        std::lock_guard lock(mutex_);
        if (waiters_.empty() && permits_ > 0) {
            --permits_;
            return true;
        }
        return false;
    }

    // Returns a permit; the longest waiter, if any, receives it directly.
    void release() {
        {
            std::lock_guard lock(mutex_);
            if (waiters_.empty()) {
                ++permits_;
                return;
            }
            waiters_.front()->granted = true;
            waiters_.pop_front();
        }
        changed_.notify_all();
    }

    std::size_t waiterCount() const {
        std::lock_guard lock(mutex_);
        return waiters_.size();
    }

    std::size_t availablePermits() const {
        std::lock_guard lock(mutex_);
        return permits_;
    }

  private:
    struct Waiter {
        bool granted = false;
    };

    void eraseWaiter(Waiter* w) {
        for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
            if (*it == w) {
                waiters_.erase(it);
                return;
            }
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Waiter*> waiters_;
    std::size_t permits_;
};

// Mutual exclusion with arrival-order fairness, for "actor" state whose
// operations block (a plain std::mutex lets late arrivals overtake).
class FairMutex {
  public:
    void lock(std::stop_token stop = {}) { semaphore_.acquire(stop); }
    bool try_lock() { return semaphore_.tryAcquire(); }
    void unlock() { semaphore_.release(); }

  private:
    FairSemaphore semaphore_{1};
};

}  // namespace platform
