#include "MLXCommon/Memory.h"

#include "MLXCommon/MetalBudget.h"

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>

namespace MLXCommon::Memory {

namespace {

std::atomic<std::int64_t>& storedLimit() {
    static std::atomic<std::int64_t> limit{MetalBudget::totalMemory()};
    return limit;
}

// "VmHWM:   123456 kB" from /proc/self/status; 0 when unreadable.
std::int64_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            try {
                return std::stoll(line.substr(6)) * 1024;
            } catch (const std::exception&) {
                return 0;
            }
        }
    }
    return 0;
}

}  // namespace

std::int64_t cacheLimit() {
    return storedLimit().load();
}

void setCacheLimit(std::int64_t bytes) {
    storedLimit().store(bytes);
}

Snapshot snapshot() {
    Snapshot result;
    result.activeMemory = MetalBudget::activeMemory();
    result.peakMemory = std::max(peakResidentBytes(), result.activeMemory);
    return result;
}

void clearCache() {
    // The allocator keeps what the program freed in its heap, where a
    // network's construction leaves the random weights its checkpoint
    // replaced (a third of a gigabyte for the recognizer); this hands those
    // pages back.
    malloc_trim(0);
}

}  // namespace MLXCommon::Memory
