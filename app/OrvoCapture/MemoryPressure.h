#pragma once
// Whether the machine is short of memory to the point where idle models must
// go: the kernel's pressure stall figure when it keeps one, else the share
// of memory still available.

#include <filesystem>

namespace OrvoCapture {

struct MemoryPressurePaths {
    std::filesystem::path pressure = "/proc/pressure/memory";
    std::filesystem::path meminfo = "/proc/meminfo";
};

// Critical when every task stalled on memory for at least 10 % of the last
// ten seconds ("full avg10"); without a readable pressure file, when less
// than 5 % of the memory is available. False when neither can be read.
bool memoryPressureCritical(const MemoryPressurePaths& paths = {});

}  // namespace OrvoCapture
