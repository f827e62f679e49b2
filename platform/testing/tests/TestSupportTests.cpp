/*
 * Checks the test helpers themselves: temporary folders and their sharing with death-test
 * children, the decimal-comma locale, the deadline helpers, and shard parsing and arithmetic.
 * Several cases change state of the whole process, such as LC_NUMERIC or ORVO_TEST_SHARD, so
 * within one process they must run one at a time.
 */
#include "testing/CommaDecimalLocale.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"
#include "testing/TestShard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace platform::testing {
namespace {

TEST(TemporaryFolder, IsPrivateAndRemovedWithEverythingInIt) {
    // Outlives the folder object, so the path can still be checked after the destructor has run.
    fs::path kept;
    {
        TemporaryFolder folder("orvo-support");
        kept = folder.path();
        EXPECT_TRUE(fs::is_directory(kept));
        // rfind from position 0 can match only at the start, so 0 means the name begins with the
        // prefix.
        EXPECT_EQ(kept.filename().string().rfind("orvo-support-", 0), 0u);
        EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all);

        // The explicit length 3 keeps the null byte and the y, which a plain literal would lose.
        const fs::path file = folder.write("a/b/c.bin", std::string("x\0y", 3));
        EXPECT_EQ(file, folder / "a/b/c.bin");
        EXPECT_EQ(folder.read("a/b/c.bin"), std::string("x\0y", 3));
        folder.write("a/b/c.bin", "shorter");
        EXPECT_EQ(folder.read("a/b/c.bin"), "shorter");
        EXPECT_THROW(folder.read("missing"), std::runtime_error);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TemporaryFolder, TwoFoldersNeverShareAPath) {
    // Both use the default prefix, so only the suffix from mkdtemp tells them apart.
    TemporaryFolder a, b;
    EXPECT_NE(a.path(), b.path());
}

TEST(TemporaryFolderDeathTest, ADeathTestWritesIntoItsParentsProcessFolder) {
    // The threadsafe style runs the test program again for the child, which then finds this folder
    // through the inherited variable and not through copied memory.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path& folder = processFolder();
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(&processFolder(), &folder);
    // The child ends abnormally and removes nothing; what it wrote is in the
    // folder this process removes at its exit.
    EXPECT_DEATH(
        {
            std::ofstream(processFolder() / "from-child") << "x";
            std::abort();
        },
        "");
    EXPECT_TRUE(fs::exists(folder / "from-child"));
}

TEST(CommaDecimalLocale, TheCLibraryUsesADecimalCommaUntilTheScopeEnds) {
    const auto printed = [] {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text);
    };
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    {
        const CommaDecimalLocale comma;
        EXPECT_EQ(printed(), "1,5");
        // Parsing stops at the point, which is no decimal mark here, so only the leading 0 is
        // read.
        EXPECT_EQ(std::strtod("0.6", nullptr), 0.0);
        EXPECT_EQ(std::strtod("0,6", nullptr), 0.6);
    }
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
    EXPECT_EQ(printed(), "1.5");
    // Made once, set again.
    const CommaDecimalLocale again;
    EXPECT_EQ(printed(), "1,5");
}

TEST(Deadline, EventuallyReportsWhetherTheConditionCameTrue) {
    std::atomic<bool> flag{false};
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(eventually([&] { return flag.load(); }));
    setter.join();
    // The condition never holds, so this returns only once the 20 ms have passed.
    EXPECT_FALSE(eventually([] { return false; }, 20ms));
}

TEST(Deadline, ReadyWithinAndWithDeadlineReturnTheResult) {
    // Kept alive and unset: destroying the promise would store a broken_promise error and make the
    // future ready.
    std::promise<int> never;
    auto pending = never.get_future();
    EXPECT_FALSE(readyWithin(pending, 10ms));
    auto done = std::async(std::launch::async, [] { return 7; });
    EXPECT_TRUE(readyWithin(done));
    EXPECT_EQ(withDeadline([] { return 42; }), 42);
}

TEST(DeadlineDeathTest, AHungCallEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sleep is finite, so if the 10 ms limit did not abort, the child would return and fail
    // the test instead of hanging.
    EXPECT_DEATH(withDeadline([] { std::this_thread::sleep_for(5s); }, 10ms), "");
}

TEST(TestShard, TheShardsOfASuiteTakeEachCaseExactlyOnce) {
    constexpr std::size_t cases = 23;
    // With 30 shards for 23 cases, indexes 23 to 29 take nothing, yet each case is still taken
    // once.
    for (std::size_t count : {1u, 2u, 8u, 30u}) {
        std::vector<int> taken(cases, 0);
        for (std::size_t index = 0; index < count; ++index) {
            const TestShard shard =
                testShardFromText(std::to_string(index) + "/" + std::to_string(count));
            for (std::size_t c = 0; c < cases; ++c) taken[c] += shard.takes(c) ? 1 : 0;
        }
        for (std::size_t c = 0; c < cases; ++c) EXPECT_EQ(taken[c], 1) << c << " of " << count;
    }
}

TEST(TestShard, RefusesTextThatNamesNoShard) {
    // In turn: no slash, an empty side, an index equal to or above the count, a zero count, a
    // letter, trailing text and a sign, which from_chars refuses for unsigned types.
    for (const char* text : {"", "3", "1/", "/2", "2/2", "3/2", "0/0", "a/2", "1/2x", "-1/2"}) {
        EXPECT_THROW(testShardFromText(text), std::invalid_argument) << text;
    }
}

TEST(TestShard, WithoutTheVariableOneShardTakesEveryCase) {
    ::unsetenv("ORVO_TEST_SHARD");
    // The default count is 1, and any index modulo 1 is 0, so 41 is taken just like 0.
    const TestShard shard = testShard();
    EXPECT_EQ(shard.count, 1u);
    EXPECT_TRUE(shard.takes(0));
    EXPECT_TRUE(shard.takes(41));
}

}  // namespace
}  // namespace platform::testing
