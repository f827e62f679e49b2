/*
 * Reads memory figures from /proc and the cgroup files and decides from them whether a model of a
 * given size fits. The overloads without figures take a fresh reading and pass it to the ones that
 * hold the rule, so the arithmetic can be used on its own with chosen figures. The only state kept
 * between calls is the wired limit, an atomic number that pinning and unpinning swap.
 */
#include "MLXCommon/MetalBudget.h"

#include "Error/ProgrammingError.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace MLXCommon::MetalBudget {

namespace {

std::atomic<std::int64_t> wiredLimit{0};

std::int64_t meminfoBytes(const std::string& key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::int64_t kilobytes = 0;
    std::string unit;
    while (in >> name >> kilobytes) {
        // Takes the rest of the line, with or without a unit, so that the next read starts at a
        // key.
        std::getline(in, unit);
        if (name == key + ":") return kilobytes * 1024;
    }
    return 0;
}

std::optional<std::int64_t> cgroupValue(const char* file) {
    std::ifstream in(std::string("/sys/fs/cgroup/") + file);
    std::string text;
    // The word "max" means the group has no limit, which is treated like a file that cannot be
    // read.
    if (!(in >> text) || text == "max") return std::nullopt;
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::int64_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    // The first two fields count pages, not bytes, hence the page size below.
    if (!(in >> size >> resident)) return 0;
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

MemoryFigures currentFigures() {
    MemoryFigures figures;
    figures.totalMemory = meminfoBytes("MemTotal");
    figures.availableToProcess = meminfoBytes("MemAvailable");
    // A container's limit can be far below what the machine has free.
    if (auto limit = cgroupValue("memory.max")) {
        std::int64_t used = cgroupValue("memory.current").value_or(0);
        // With 8 GiB free on the machine, a 2 GiB limit and 1.5 GiB used, 0.5 GiB remains. Usage
        // above the limit counts as nothing left, not as a negative amount.
        figures.availableToProcess =
            std::min(figures.availableToProcess, std::max<std::int64_t>(*limit - used, 0));
        figures.totalMemory = std::min(figures.totalMemory, *limit);
    }
    figures.activeMemory = residentBytes();
    return figures;
}

std::optional<std::int64_t> availableBytes(const MemoryFigures& figures) {
    std::int64_t budget = figures.recommendedWorkingSet > 0
                              ? figures.recommendedWorkingSet - figures.activeMemory
                              : figures.availableToProcess;
    // With 1 GiB available and no device budget, 768 MiB is left after the headroom. A value is
    // returned in every case, which is why canFit can dereference it unchecked.
    return std::max<std::int64_t>(budget - headroomBytes, 0);
}

bool canFit(std::int64_t modelBytes, const MemoryFigures& figures) {
    return *availableBytes(figures) >= modelBytes;
}

std::optional<std::int64_t> availableBytes() {
    return availableBytes(currentFigures());
}
std::int64_t totalMemory() {
    return currentFigures().totalMemory;
}
std::int64_t maxRecommendedWorkingSet() {
    return 0;
}
std::int64_t activeMemory() {
    return currentFigures().activeMemory;
}
bool canFit(std::int64_t modelBytes) {
    return canFit(modelBytes, currentFigures());
}

std::int64_t pinMemory(double fraction) {
    return pinMemory(fraction, currentFigures());
}

std::int64_t pinMemory(double fraction, const MemoryFigures& figures) {
    double limit = static_cast<double>(figures.recommendedWorkingSet) * fraction;
    // The cast below is undefined for NaN or values outside the integer's range. An infinite
    // fraction is caught even with a working set of 0, since 0 times infinity is NaN.
    if (!std::isfinite(limit) || limit < 0 ||
        limit >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        platform::programmingError("pinMemory: unusable fraction");
    }
    return wiredLimit.exchange(static_cast<std::int64_t>(limit));
}

std::int64_t unpinMemory() {
    return wiredLimit.exchange(0);
}

}  // namespace MLXCommon::MetalBudget
