/*
 * Keeps a settable time and a list of sleepers under one mutex, with one condition variable
 * announcing every change. sleep() adds an entry and blocks; advanceTo() sets the time, marks one
 * due entry as resumed and waits until that sleeper has erased it before choosing the next.
 */
#include "Clock/ManualClock.h"

#include "Error/Error.h"

#include <algorithm>
#include <cmath>

namespace platform {

double ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::sleep(double deadline, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // A deadline already due returns normally even if a stop was requested.
    if (std::isnan(deadline) || deadline <= now_) return;
    if (stop.stop_requested()) throw CancellationError();
    // List iterators survive other insertions and erasures, so self stays valid throughout the
    // wait.
    auto self = sleepers_.insert(sleepers_.end(), Sleeper{deadline, nextOrder_++});
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return self->resumed; });
    const bool resumed = self->resumed;
    if (resumed && resumeObserver_) {
        // Copied under the lock but called without it, so the observer may use the clock. The
        // entry is still listed, which keeps advanceTo() waiting.
        auto observer = resumeObserver_;
        lock.unlock();
        observer(deadline);
        lock.lock();
    }
    sleepers_.erase(self);
    changed_.notify_all();
    if (!resumed) throw CancellationError();
}

void ManualClock::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        // A negative or NaN step counts as 0.
        target = now_ + std::max(0.0, seconds);
    }
    advanceTo(target);
}

void ManualClock::advanceTo(double time) {
    std::unique_lock lock(mutex_);
    if (time > now_) now_ = time;
    for (;;) {
        // The earliest due sleeper not yet resumed; ties by registration order.
        auto next = sleepers_.end();
        // Scanned afresh each round, since the list can change while the wait below releases the
        // lock.
        for (auto it = sleepers_.begin(); it != sleepers_.end(); ++it) {
            if (it->resumed || it->deadline > now_) continue;
            if (next == sleepers_.end() || it->deadline < next->deadline ||
                (it->deadline == next->deadline && it->order < next->order)) {
                next = it;
            }
        }
        if (next == sleepers_.end()) return;
        next->resumed = true;
        // Copied because the sleeper erases the entry that next points to.
        const std::uint64_t order = next->order;
        changed_.notify_all();
        // The wait releases the lock, so the resumed thread runs without it.
        changed_.wait(lock, [&] {
            return std::none_of(sleepers_.begin(), sleepers_.end(),
                                [&](const Sleeper& s) { return s.order == order; });
        });
    }
}

void ManualClock::setResumeObserver(std::function<void(double)> observer) {
    std::lock_guard lock(mutex_);
    resumeObserver_ = std::move(observer);
}

std::size_t ManualClock::sleeperCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(sleepers_.begin(), sleepers_.end(),
                                                  [](const Sleeper& s) { return !s.resumed; }));
}

bool ManualClock::waitForSleepers(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(
                   std::count_if(sleepers_.begin(), sleepers_.end(),
                                 [](const Sleeper& s) { return !s.resumed; })) >= count;
    });
}

}  // namespace platform
