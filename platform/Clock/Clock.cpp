#include "Clock/Clock.h"

#include "Error/Error.h"

#include <time.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace platform {

double SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void SystemClock::sleep(double deadline, std::stop_token stop) {
    // Condition variables wait on CLOCK_MONOTONIC, which stops during suspend;
    // waiting in bounded slices and re-reading CLOCK_BOOTTIME keeps a deadline
    // that passed while suspended from being overslept by more than a slice.
    constexpr double maxSlice = 0.5;
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    // A NaN deadline is never reached by comparison; treat it as due rather
    // than computing an undefined wait.
    if (std::isnan(deadline)) return;
    for (;;) {
        if (stop.stop_requested()) throw CancellationError();
        const double remaining = deadline - now();
        if (remaining <= 0) return;
        const auto slice = std::chrono::duration<double>(std::min(remaining, maxSlice));
        cv.wait_for(lock, stop, slice, [] { return false; });
    }
}

}  // namespace platform
