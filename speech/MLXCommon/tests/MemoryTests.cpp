/*
 * Checks that the cache limit is a plain stored number that clearing the cache leaves alone, and
 * that a memory snapshot's figures agree with each other.
 */
#include "MLXCommon/Memory.h"
#include "MLXCommon/MetalBudget.h"

#include <gtest/gtest.h>

namespace MLXCommon {
namespace {

TEST(Memory, StoredCacheLimitAndResidentSnapshot) {
    const std::int64_t initial = Memory::cacheLimit();
    EXPECT_EQ(initial, MetalBudget::totalMemory());
    Memory::setCacheLimit(12345);
    EXPECT_EQ(Memory::cacheLimit(), 12345);
    Memory::clearCache();
    EXPECT_EQ(Memory::cacheLimit(), 12345);
    // The limit is process-wide, so later tests need it put back.
    Memory::setCacheLimit(initial);

    const Memory::Snapshot snapshot = Memory::snapshot();
    EXPECT_GT(snapshot.activeMemory, 0);
    EXPECT_EQ(snapshot.cacheMemory, 0);
    EXPECT_GE(snapshot.peakMemory, snapshot.activeMemory);
}

}  // namespace
}  // namespace MLXCommon
