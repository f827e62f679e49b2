#pragma once
// Test helpers for code that blocks: wait (with a hard limit) until another
// thread has reached a wait, and until a future is ready.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace orvo_test {

inline constexpr auto hardLimit = std::chrono::seconds(10);

inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + hardLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class T>
bool ready(std::future<T>& future) {
    return future.wait_for(hardLimit) == std::future_status::ready;
}

}  // namespace orvo_test
