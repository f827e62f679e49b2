#pragma once
// The tensor runtime's memory controls as the recognizers use them. There is
// no buffer cache on the CPU: the cache limit is only stored (it starts at the
// machine's memory and has no effect), the snapshot reports the process's
// resident set as active memory with an empty cache, and clearing the cache
// hands the memory the allocator holds free back to the system.

#include <cstdint>

namespace MLXCommon::Memory {

struct Snapshot {
    std::int64_t activeMemory = 0;
    std::int64_t cacheMemory = 0;
    std::int64_t peakMemory = 0;
};

std::int64_t cacheLimit();
void setCacheLimit(std::int64_t bytes);

// Active = resident set, peak = peak resident set, cache = 0.
Snapshot snapshot();
// What was freed leaves the resident set (malloc_trim).
void clearCache();

// Clears the cache when the scope ends, on return and on throw alike, so a
// recognizer's buffers go with the call that made them however it ends.
class ScopedCacheClear {
  public:
    ScopedCacheClear() = default;
    ~ScopedCacheClear() { clearCache(); }
    ScopedCacheClear(const ScopedCacheClear&) = delete;
    ScopedCacheClear& operator=(const ScopedCacheClear&) = delete;
};

}  // namespace MLXCommon::Memory
