/*
 * A jthread waits on a kernel trigger or, without one, polls on a timer, and turns the figures of
 * /proc/meminfo into a level. Each level is posted to the executor, where the handler runs if the
 * shared flag is still set. Stopping clears that flag first, then joins the thread.
 */
#include "Orvo/MemoryPressureSource.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace Orvo {
namespace {

// MemAvailable and MemTotal in kB from /proc/meminfo.
std::optional<std::pair<std::int64_t, std::int64_t>> memoryFigures() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::int64_t value = 0;
    std::optional<std::int64_t> available, total;
    std::string unit;
    while (meminfo >> key >> value) {
        // Takes the rest of the line, with or without a unit, so that the next read starts at a
        // key.
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") available = value;
        if (key == "MemTotal:") total = value;
    }
    if (!available || !total) return std::nullopt;
    return std::pair{*available, *total};
}

std::optional<MemoryPressure> currentLevel() {
    const auto figures = memoryFigures();
    if (!figures) return std::nullopt;
    return memoryPressureLevel(figures->first, figures->second);
}

// A PSI trigger: woken when tasks stall on memory for 150 ms within a second.
int armPressureTrigger() {
    const int fd = ::open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const char trigger[] = "some 150000 1000000";
    // The terminating NUL is written along with the text, hence the + 1.
    if (::write(fd, trigger, std::strlen(trigger) + 1) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<MemoryPressure> memoryPressureLevel(std::int64_t available, std::int64_t total) {
    if (total <= 0) return std::nullopt;
    // Multiplied rather than divided, so nothing is rounded: of 16000 kB, 799 gives 15980 and is
    // critical, while 800 gives 16000 and is a warning.
    if (available * 20 < total) return MemoryPressure::critical;
    if (available * 10 < total) return MemoryPressure::warning;
    return std::nullopt;
}

SystemMemoryPressureSource::SystemMemoryPressureSource(OrvoRuntime::MainExecutor& executor)
    : executor_(executor) {}

SystemMemoryPressureSource::~SystemMemoryPressureSource() {
    // Reports already posted may run after this object is gone; they share the flag and then leave
    // the handler alone.
    alive_->store(false);
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void SystemMemoryPressureSource::start(Handler handler) {
    if (thread_.joinable()) return;
    thread_ = std::jthread([this, handler = std::move(handler)](std::stop_token stop) {
        auto report = [this, &handler](MemoryPressure level) {
            executor_.post([alive = alive_, handler, level] {
                if (alive->load()) handler(level);
            });
        };
        const int trigger = armPressureTrigger();
        using namespace std::chrono_literals;
        // Set back past the five seconds, so the first poll happens at once.
        auto lastPoll = std::chrono::steady_clock::now() - 10s;
        while (!stop.stop_requested()) {
            if (trigger >= 0) {
                pollfd watched{trigger, POLLPRI, 0};
                // Short waits, so that stopping never takes long.
                if (::poll(&watched, 1, 250) > 0 && (watched.revents & POLLPRI)) {
                    // The trigger itself tells of a stall, so a wake counts as a warning even when
                    // the figures give no level.
                    report(currentLevel().value_or(MemoryPressure::warning));
                }
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now - lastPoll >= 5s) {
                lastPoll = now;
                if (const auto level = currentLevel()) report(*level);
            }
            std::this_thread::sleep_for(250ms);
        }
        if (trigger >= 0) ::close(trigger);
    });
}

}  // namespace Orvo
