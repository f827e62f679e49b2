#include "Files/MountTable.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platform::files::mountPointOf;
using platform::files::MountTableWatch;

constexpr int cannotIsolate = 77;

// Whether the table changed since the watch began or since the event was
// last taken, without waiting; takes the event, as the program's socket
// notifier does.
bool changed(const MountTableWatch& watch) {
    pollfd watched{watch.fd(), POLLPRI, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
}

// The steps of a watch over a tmpfs mounted and unmounted, each exiting
// with its number when it does not hold; 0 when all held.
int watchedMountAndUnmount() {
    // A mount namespace of its own: no other process's mounts reach it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return cannotIsolate;
    MountTableWatch watch;
    if (changed(watch)) return 1;  // nothing changed yet
    {
        platform::testing::SmallFileSystem drive("orvo-mount-watch", 1 << 20);
        if (!drive.mounted()) return cannotIsolate;
        // What a caller waiting on the descriptor sees, as the event loop
        // waits for it.
        pollfd waiting{watch.fd(), POLLPRI, 0};
        if (::poll(&waiting, 1, 5000) != 1 || (waiting.revents & POLLPRI) == 0) return 2;
        // The wait took the event.
        if (changed(watch)) return 3;
    }
    if (!changed(watch)) return 4;  // unmounted
    if (changed(watch)) return 5;   // once for each change
    return 0;
}

TEST(MountTableWatch, WakesOnceForEachMountAndUnmount) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(watchedMountAndUnmount());
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotIsolate)
        GTEST_SKIP() << "mounting needs a mount namespace of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that did not hold";
}

// A drive whose name the table writes escaped (a space) is found, also for
// a folder on it that is not there yet; a folder beside it is not on it.
TEST(MountPointOf, NamesTheMountThatHoldsAPathOrTheFolderAboveIt) {
    platform::testing::TemporaryFolder base("orvo-mount-point");
    const fs::path drive = fs::canonical(base.path()) / "My Drive";
    fs::create_directory(drive);
    fs::create_directory(base.path() / "beside");
    if (::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount here";
    const struct {
        const char* name;
        fs::path path;
        bool onDrive;
    } cases[] = {
        {"the drive", drive, true},
        {"a folder not made yet", drive / "Orvo" / "Audio", true},
        {"beside it", base.path() / "beside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto point = mountPointOf(c.path);
        ASSERT_TRUE(point);
        EXPECT_EQ(*point == drive, c.onDrive) << *point;
    }
    ::umount2(drive.c_str(), MNT_DETACH);
    const auto after = mountPointOf(drive / "Orvo");
    ASSERT_TRUE(after);
    EXPECT_NE(*after, drive) << "an empty mount point is on the drive above";
}

}  // namespace
