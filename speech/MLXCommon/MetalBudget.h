#pragma once
// Memory figures for deciding whether a model fits. There is no GPU here: the
// recommended working set is absent (0), fitting is judged against the memory
// the system reports available to the process, and the wired limit is only
// remembered (nothing is wired).

#include <cstdint>
#include <optional>

namespace MLXCommon {

struct MemoryFigures {
    std::int64_t recommendedWorkingSet = 0;  // 0: no device budget
    std::int64_t totalMemory = 0;
    std::int64_t activeMemory = 0;
    std::int64_t availableToProcess = 0;  // what the system could still hand out
};

namespace MetalBudget {

inline constexpr std::int64_t headroomBytes = 268435456;  // 256 MiB

// Read afresh: total and available from /proc/meminfo (and the cgroup limit
// when one is lower), active as this process's resident set.
MemoryFigures currentFigures();

std::optional<std::int64_t> availableBytes();
std::int64_t totalMemory();
std::int64_t maxRecommendedWorkingSet();
std::int64_t activeMemory();
bool canFit(std::int64_t modelBytes);

// The rules, for given figures: with a device budget, budget - active -
// headroom (at least 0); without one, what the process could still get minus
// the headroom (at least 0).
std::optional<std::int64_t> availableBytes(const MemoryFigures& figures);
bool canFit(std::int64_t modelBytes, const MemoryFigures& figures);

// Remember trunc(recommended working set * fraction) as the wired limit (0
// here) and return the previous one; nothing is pinned.
std::int64_t pinMemory(double fraction);
std::int64_t unpinMemory();
// The same rule for given figures.
std::int64_t pinMemory(double fraction, const MemoryFigures& figures);

}  // namespace MetalBudget

}  // namespace MLXCommon
