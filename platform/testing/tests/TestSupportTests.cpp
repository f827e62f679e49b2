#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace platform::testing {
namespace {

TEST(TemporaryFolder, IsPrivateAndRemovedWithEverythingInIt) {
    fs::path kept;
    {
        TemporaryFolder folder("orvo-support");
        kept = folder.path();
        EXPECT_TRUE(fs::is_directory(kept));
        EXPECT_EQ(kept.filename().string().rfind("orvo-support-", 0), 0u);
        EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all);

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
    TemporaryFolder a, b;
    EXPECT_NE(a.path(), b.path());
}

TEST(TemporaryFolderDeathTest, ADeathTestWritesIntoItsParentsProcessFolder) {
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

TEST(Deadline, EventuallyReportsWhetherTheConditionCameTrue) {
    std::atomic<bool> flag{false};
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(eventually([&] { return flag.load(); }));
    setter.join();
    EXPECT_FALSE(eventually([] { return false; }, 20ms));
}

TEST(Deadline, ReadyWithinAndWithDeadlineReturnTheResult) {
    std::promise<int> never;
    auto pending = never.get_future();
    EXPECT_FALSE(readyWithin(pending, 10ms));
    auto done = std::async(std::launch::async, [] { return 7; });
    EXPECT_TRUE(readyWithin(done));
    EXPECT_EQ(withDeadline([] { return 42; }), 42);
}

TEST(DeadlineDeathTest, AHungCallEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(withDeadline([] { std::this_thread::sleep_for(5s); }, 10ms), "");
}

}  // namespace
}  // namespace platform::testing
