#include "Files/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

fs::path freshDir(const std::string& name) {
    auto dir = fs::path(ORVO_TEST_BINARY_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(AtomicWrite, ReplacesContentWithOwnerOnlyMode) {
    const auto dir = freshDir("atomic-replace");
    writeAtomically(dir / "a.json", "old");
    writeAtomically(dir / "a.json", "new");
    EXPECT_EQ(readFile(dir / "a.json"), "new");
    EXPECT_EQ(modeOf(dir / "a.json"), 0600u);
    EXPECT_EQ(entries(dir), 1u);
}

TEST(AtomicWrite, FailureBeforeRenameLeavesOldFileIntact) {
    const auto dir = freshDir("atomic-abort");
    writeAtomically(dir / "queue.json", "old contents");
    AtomicWriteOptions options;
    options.beforeRename = [](const fs::path&) { throw std::runtime_error("interrupted"); };
    EXPECT_THROW(writeAtomically(dir / "queue.json", "new contents", options), std::runtime_error);
    EXPECT_EQ(readFile(dir / "queue.json"), "old contents");
    EXPECT_EQ(entries(dir), 1u) << "temporary file left behind";
}

TEST(AtomicWrite, ProcessKilledBeforeRenameLeavesOldFileIntact) {
    const auto dir = freshDir("atomic-kill");
    writeAtomically(dir / "state", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicWriteOptions options;
        options.beforeRename = [](const fs::path&) { ::_exit(9); };
        writeAtomically(dir / "state", std::string(1 << 20, 'n'), options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(readFile(dir / "state"), "old");
}

TEST(AtomicWrite, MissingFolderIsATypedError) {
    const auto dir = freshDir("atomic-missing");
    try {
        writeAtomically(dir / "nope" / "file", "x");
        FAIL() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errnoValue(), ENOENT);
    }
}

TEST(ReadFile, MissingFileIsATypedReadError) {
    const auto dir = freshDir("read-missing");
    try {
        readFile(dir / "absent");
        FAIL() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errnoValue(), ENOENT);
        EXPECT_EQ(e.userDescription(), "The file could not be read.");
    }
}

TEST(OwnerOnlyDirectory, CreatesAndTightens) {
    const auto dir = freshDir("owner-only");
    ensureOwnerOnlyDirectory(dir / "root" / "Audio");
    EXPECT_EQ(modeOf(dir / "root" / "Audio"), 0700u);
    ::chmod((dir / "root" / "Audio").c_str(), 0755);
    ensureOwnerOnlyDirectory(dir / "root" / "Audio");
    EXPECT_EQ(modeOf(dir / "root" / "Audio"), 0700u);
    writeAtomically(dir / "plain", "x");
    EXPECT_THROW(ensureOwnerOnlyDirectory(dir / "plain"), FileError);
}

TEST(UserCacheDirectory, PrefersAbsoluteXdgThenHome) {
    const std::string savedXdg = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CACHE_HOME", "/var/cache-of-someone", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(userCacheDirectory(), fs::path("/var/cache-of-someone"));
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    EXPECT_EQ(userCacheDirectory(), fs::path("/home/someone/.cache"));
    ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}
