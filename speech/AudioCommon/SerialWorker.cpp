/*
 * Runs jobs one after another on a thread that sleeps on a wake counter. Producers first change
 * the state, either the queue and stop flag under the mutex or the atomic signal flag, and then
 * bump the counter. The loop serves the signal flag, then the queue, and goes to sleep only while
 * the counter has not moved.
 */
#include "AudioCommon/SerialWorker.h"

#include <future>

namespace AudioCommon {

struct SerialWorker::Shared {
    std::function<void()> onSignal;
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::atomic<std::uint32_t> wakeups{0};
    std::atomic<bool> signalled{false};

    // A futex wake: no lock and no allocation, so render threads may call it.
    void wake() {
        wakeups.fetch_add(1, std::memory_order_release);
        wakeups.notify_one();
    }
};

SerialWorker::SerialWorker(std::function<void()> onSignal) : shared_(std::make_shared<Shared>()) {
    shared_->onSignal = std::move(onSignal);
    thread_ = std::thread([shared = shared_] { run(*shared); });
}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake();
    if (isCurrent()) {
        // Destroyed by its own last task: a thread cannot join itself; it
        // sees `stopping` and ends once that task returns.
        thread_.detach();
    } else {
        thread_.join();
    }
}

void SerialWorker::post(std::function<void()> work) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back(std::move(work));
    }
    shared_->wake();
}

void SerialWorker::signal() {
    shared_->signalled.store(true, std::memory_order_release);
    shared_->wake();
}

void SerialWorker::runSync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialWorker::run(Shared& shared) {
    for (;;) {
        // The counter is read before the flag and the queue are looked at. A wake after this load
        // changes it, so the wait below returns at once and no work is slept through.
        const std::uint32_t seen = shared.wakeups.load(std::memory_order_acquire);
        if (shared.signalled.exchange(false, std::memory_order_acq_rel) && shared.onSignal) {
            shared.onSignal();
        }
        std::deque<std::function<void()>> batch;
        bool stopping = false;
        {
            std::lock_guard lock(shared.mutex);
            // Jobs run with the mutex free, so a job may call post() itself; that work lands in
            // the next batch.
            batch.swap(shared.queue);
            stopping = shared.stopping;
        }
        for (auto& work : batch) work();
        if (!batch.empty()) continue;
        // Reached only when a pass found the queue empty, so work queued before the stop still
        // runs.
        if (stopping) return;
        shared.wakeups.wait(seen, std::memory_order_acquire);
    }
}

}  // namespace AudioCommon
