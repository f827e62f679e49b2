/*
 * Reads the monotonic clock in seconds and sleeps until a deadline on it, waking early on a stop
 * request.
 */
#include "OrvoCapture/HostClock.h"

#include "Error/Error.h"

#include <time.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace OrvoCapture {

double HostClock::now() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void HostClock::sleep(double deadline, std::stop_token stop) {
    if (std::isnan(deadline)) return;
    // The steady clock is CLOCK_MONOTONIC here, so its deadline is the same
    // instant.
    const auto wait = std::chrono::duration<double>(deadline - now());
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    // The predicate never holds, so a spurious wake goes back to waiting; only the deadline or a
    // stop ends it.
    cv.wait_until(lock, stop, until, [] { return false; });
    // A stop wins even when the deadline has passed too.
    if (stop.stop_requested()) throw platform::CancellationError();
}

}  // namespace OrvoCapture
