#pragma once
// Waits until every other thread of the test process is blocked, so a test
// that drives threaded code step by step (advancing a manual clock) knows the
// code has done everything the last step allowed before it takes the next.
//
// Two scans of /proc/self/task must both find every other thread sleeping,
// with unchanged context-switch counts: each thread then slept through the
// whole gap between its two readings, so at the moment between the scans no
// thread could run.

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orvo_test {

namespace detail {

// Thread id to its context switches, or nothing while any thread runs.
inline std::optional<std::map<long, long>> blockedThreads() {
    const long self = static_cast<long>(::syscall(SYS_gettid));
    std::map<long, long> switches;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const long tid = std::stol(entry.path().filename().string());
        if (tid == self) continue;
        // A thread that ends between the listing and the read fails the read
        // (ESRCH), which the stream reports by throwing: it is simply gone.
        std::string text;
        std::vector<std::string> lines;
        try {
            std::ifstream stat(entry.path() / "stat");
            text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
            std::ifstream status(entry.path() / "status");
            for (std::string line; std::getline(status, line);) lines.push_back(line);
        } catch (const std::ios_base::failure&) {
            continue;
        }
        const auto paren = text.rfind(')');
        if (paren == std::string::npos) continue;  // the thread has just gone
        const char state = paren + 2 < text.size() ? text[paren + 2] : '?';
        if (state != 'S') return std::nullopt;  // running, runnable or in I/O
        long count = 0;
        for (const std::string& line : lines) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                count += std::stol(line.substr(line.find(':') + 1));
            }
        }
        switches[tid] = count;
    }
    return switches;
}

}  // namespace detail

inline bool otherThreadsBlocked(std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        auto first = detail::blockedThreads();
        if (first) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            auto second = detail::blockedThreads();
            if (second && *first == *second) return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

}  // namespace orvo_test
