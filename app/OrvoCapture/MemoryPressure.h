#pragma once
// Whether the machine is short of memory to the point where idle models must
// go: the kernel's pressure stall figure when it keeps one, else the share
// of memory still available.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace OrvoCapture {

struct MemoryPressurePaths {
    std::filesystem::path pressure = "/proc/pressure/memory";
    std::filesystem::path meminfo = "/proc/meminfo";
};

// Critical when every task stalled on memory for at least 10 % of the last
// ten seconds ("full avg10"); without a readable pressure file, when less
// than 5 % of the memory is available. False when neither can be read.
bool memoryPressureCritical(const MemoryPressurePaths& paths = {});

// The kernel's own alarm for the same share: it fires once every task has
// stalled on memory for a second within ten, without waiting for the next
// look at the figures. `fired` runs on the trigger's thread.
class MemoryPressureTrigger {
  public:
    // Nothing where the file is not the kernel's pressure file or the
    // kernel takes no trigger on it.
    static std::unique_ptr<MemoryPressureTrigger> open(const std::filesystem::path& pressure,
                                                       std::function<void()> fired);
    // Watches a descriptor already set up, which it takes over, for `event`:
    // POLLPRI is the kernel's; with POLLIN (a pipe, in tests) what is
    // readable is read away before each call.
    MemoryPressureTrigger(int descriptor, short event, std::function<void()> fired);
    // Ends the watch; `fired` does not run after this returns.
    ~MemoryPressureTrigger();

    // Whether the watch ended by itself (the file is gone or takes no
    // trigger); `fired` runs once more when it does, so that its caller
    // learns it.
    bool ended() const { return ended_; }

    MemoryPressureTrigger(const MemoryPressureTrigger&) = delete;
    MemoryPressureTrigger& operator=(const MemoryPressureTrigger&) = delete;

  private:
    int descriptor_;
    int wake_;  // written to end the watch
    std::atomic<bool> ended_{false};
    std::jthread thread_;
};

}  // namespace OrvoCapture
