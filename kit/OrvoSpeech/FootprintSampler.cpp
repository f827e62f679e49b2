/*
 * Polls the process's memory from a background thread and keeps the largest value. The thread,
 * stop() and peakMB() share the peak and the running flag under one lock.
 */
#include "OrvoSpeech/FootprintSampler.h"

#include "Process/ProcessMemory.h"

#include <algorithm>

namespace OrvoSpeech {

namespace {

constexpr double megabyte = 1048576.0;

}  // namespace

// thread_ is declared last, so the lock, peak and interval exist before the thread first uses
// them.
FootprintSampler::FootprintSampler(std::uint32_t intervalMicroseconds)
    : interval_(intervalMicroseconds),
      thread_([this](std::stop_token stop) { sample(std::move(stop)); }) {}

FootprintSampler::~FootprintSampler() {
    stop();
    // The jthread asks its loop to stop and joins it.
}

void FootprintSampler::sample(std::stop_token stop) {
    std::unique_lock guard(lock_);
    while (true) {
        // The lock is released while memory is read, so callers do not wait for it.
        guard.unlock();
        const std::uint64_t now = footprint();
        guard.lock();
        // A failed read (0) leaves the peak as it was.
        peak_ = std::max(peak_, now);
        if (!running_) return;
        // Wakes after the interval, on stop(), or on the destructor's stop request.
        wake_.wait_for(guard, stop, interval_, [this] { return !running_; });
        if (stop.stop_requested()) return;
    }
}

void FootprintSampler::stop() {
    {
        std::lock_guard guard(lock_);
        running_ = false;
    }
    wake_.notify_all();
}

double FootprintSampler::peakMB() {
    const std::uint64_t now = footprint();
    std::lock_guard guard(lock_);
    return static_cast<double>(std::max(peak_, now)) / megabyte;
}

std::uint64_t FootprintSampler::footprint() {
    return platform::ProcessMemory::residentBytes();
}

double FootprintSampler::maxRSSMB() {
    return static_cast<double>(platform::ProcessMemory::peakResidentBytes()) / megabyte;
}

}  // namespace OrvoSpeech
