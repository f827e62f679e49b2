#include "OrvoCapture/MemoryPressure.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace OrvoCapture {
namespace {

// "full avg10=12.34 avg60=… total=…" → 12.34
std::optional<double> fullAvg10(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string first;
        if (!(words >> kind >> first) || kind != "full") continue;
        constexpr std::string_view key = "avg10=";
        if (!first.starts_with(key)) return std::nullopt;
        // The kernel writes "12.34" whatever the process locale says.
        const std::string_view number = std::string_view(first).substr(key.size());
        double value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// The share of memory available, 0 to 1.
std::optional<double> availableShare(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string name;
    long long total = -1;
    long long available = -1;
    long long value = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        if (!(words >> name >> value)) continue;
        if (name == "MemTotal:") total = value;
        if (name == "MemAvailable:") available = value;
    }
    if (total <= 0 || available < 0) return std::nullopt;
    return static_cast<double>(available) / static_cast<double>(total);
}

}  // namespace

bool memoryPressureCritical(const MemoryPressurePaths& paths) {
    if (const auto stalled = fullAvg10(paths.pressure)) return *stalled >= 10.0;
    if (const auto share = availableShare(paths.meminfo)) return *share < 0.05;
    return false;
}

std::unique_ptr<MemoryPressureTrigger> MemoryPressureTrigger::open(
    const std::filesystem::path& pressure, std::function<void()> fired) {
    const int descriptor = ::open(pressure.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    // Only the kernel's file takes a trigger; written anywhere else the
    // request would only damage the file.
    struct statfs system {};
    // One second of full stall in a ten-second window: ten per cent.
    constexpr char request[] = "full 1000000 10000000";
    if (::fstatfs(descriptor, &system) != 0 || system.f_type != PROC_SUPER_MAGIC ||
        ::write(descriptor, request, sizeof request) < 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<MemoryPressureTrigger>(descriptor, POLLPRI, std::move(fired));
}

MemoryPressureTrigger::MemoryPressureTrigger(int descriptor, short event,
                                             std::function<void()> fired)
    : descriptor_(descriptor), wake_(::eventfd(0, EFD_CLOEXEC)) {
    // Without a way to end the wait there is no watch.
    if (wake_ < 0) {
        ended_ = true;
        return;
    }
    if (event == POLLIN) ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    thread_ = std::jthread([this, event, fired = std::move(fired)] {
        std::array<pollfd, 2> watched{pollfd{descriptor_, event, 0}, pollfd{wake_, POLLIN, 0}};
        for (;;) {
            const auto end = [&] {
                ended_ = true;
                fired();
            };
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return end();
            }
            if (watched[1].revents != 0) return;
            const short events = watched[0].revents;
            if ((events & event) == 0) {
                // Only errors: the file is gone or takes no trigger.
                if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0) return end();
                continue;
            }
            if (event == POLLIN) {
                char drained[256];
                while (::read(descriptor_, drained, sizeof drained) > 0) {
                }
            }
            fired();
        }
    });
}

MemoryPressureTrigger::~MemoryPressureTrigger() {
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) != sizeof one) {
            // An event counter takes the write unless it is at its maximum,
            // which already wakes the watcher.
        }
    }
    if (thread_.joinable()) thread_.join();
    ::close(descriptor_);
    if (wake_ >= 0) ::close(wake_);
}

}  // namespace OrvoCapture
