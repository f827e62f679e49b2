#pragma once
// The share of a sharded suite's cases that this process runs. A suite that
// ctest runs as several tests (the ORVO_TEST_SHARDS property of its
// program) is started with ORVO_TEST_SHARD="<index>/<count>"; each process
// takes the cases whose place in the suite's list leaves <index> over
// <count>. Run by hand without the variable, the suite runs every case.

#include <cstddef>
#include <string>

namespace platform::testing {

struct TestShard {
    std::size_t index = 0;
    std::size_t count = 1;

    bool takes(std::size_t caseIndex) const { return caseIndex % count == index; }
};

// Throws std::invalid_argument for a value that is not "<index>/<count>"
// with index < count.
TestShard testShardFromText(const std::string& text);
// This process's shard, from ORVO_TEST_SHARD.
TestShard testShard();

}  // namespace platform::testing
