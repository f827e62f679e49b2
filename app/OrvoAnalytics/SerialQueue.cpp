/*
 * Callers append jobs to jobs_ under mutex_ and wake the thread in run(), which takes them out one
 * by one. sync() waits on a marker job of its own, and shutdown() sets closing_, after which run()
 * returns once the jobs are drained.
 */
#include "OrvoAnalytics/SerialQueue.h"

#include <pthread.h>

#include <cassert>
#include <future>

namespace OrvoAnalytics {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    shutdown();
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialQueue::sync() {
    assert(!isCurrent() && "sync() from the queue's own thread would deadlock");
    std::promise<void> done;
    auto finished = done.get_future();
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        // Capturing a local by reference works because sync() does not return before this job has
        // run, even during a shutdown.
        jobs_.push_back([&done] { done.set_value(); });
    }
    wake_.notify_one();
    finished.wait();
}

void SerialQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    // A job may itself call shutdown(), and a thread cannot join itself.
    if (thread_.joinable() && !isCurrent()) thread_.join();
}

void SerialQueue::run() {
    // Thread names are limited to 15 bytes.
    pthread_setname_np(pthread_self(),
                       label_.substr(label_.size() > 15 ? label_.size() - 15 : 0).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so a job can submit further jobs.
        job();
    }
}

}  // namespace OrvoAnalytics
