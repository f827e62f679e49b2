#pragma once
// Hard limits for tests of code that blocks, so a hang fails the test
// instead of stalling the suite. The limits are generous: they only trip
// when something is really stuck, never to time the code.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <utility>

namespace platform::testing {

inline constexpr std::chrono::milliseconds defaultLimit = std::chrono::seconds(10);

// Polls `condition` until it holds (true) or `limit` passes (false); for
// states another thread reaches without telling anyone, such as parking on a
// wait.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = defaultLimit,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

// True when `future` is ready within `limit`.
template <class T>
bool readyWithin(std::future<T>& future, std::chrono::milliseconds limit = defaultLimit) {
    return future.wait_for(limit) == std::future_status::ready;
}

// Runs a blocking call on another thread and returns its result. A call
// still running at `limit` fails the test and ends the process: it cannot be
// abandoned safely, as it still uses the test's objects.
template <class F>
auto withDeadline(F&& body, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto future = std::async(std::launch::async, std::forward<F>(body));
    if (future.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "call did not return in time";
        std::abort();
    }
    return future.get();
}

}  // namespace platform::testing
