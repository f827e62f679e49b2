#include "Process/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace platform::ProcessMemory;

TEST(ProcessMemory, ReadsTheResidentLineOfAStatusReport) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"Name:\tx\nVmPeak:\t  9000 kB\nVmRSS:\t  1234 kB\nVmData:\t 1 kB\n", 1234u * 1024},
        {"VmRSS:\t0 kB", 0},
        {"VmRSS:  77 kB\n", 77u * 1024},
        {"Name:\tx\nVmHWM:\t 5 kB\n", 0},          // no such line
        {"VmRSS:\t  12 MB\n", 0},                  // not the kernel's unit
        {"VmRSS:\t  -3 kB\n", 0},                  // not a count
        {"VmRSS:\t99999999999999999999 kB\n", 0},  // overflows
        {"VmRSS:\t18014398509481984 kB\n", 0},     // fits, but not in bytes
        {"", 0},
    };
    for (const auto& [status, bytes] : cases) {
        EXPECT_EQ(residentBytesInStatus(status), bytes) << status;
    }
}

TEST(ProcessMemory, FollowsMemoryTheProcessTouches) {
    const std::uint64_t before = residentBytes();
    ASSERT_GT(before, 0u);
    constexpr std::size_t size = 64u << 20;
    std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 1, size);
    const std::uint64_t during = residentBytes();
    EXPECT_GE(during + (8u << 20), before + size);
    // The kernel updates the high-water mark lazily, page counts may lag.
    EXPECT_GE(peakResidentBytes() + (4u << 20), during);
    EXPECT_GE(peakResidentBytes(), before + size / 2);
    EXPECT_EQ(block[size / 2], 1);
}

}  // namespace
