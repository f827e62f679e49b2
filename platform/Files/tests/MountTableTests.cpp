#include "Files/MountTable.h"
#include "testing/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::files::MountTableWatch;

constexpr int cannotIsolate = 77;

// The steps of a watch over a tmpfs mounted and unmounted, each exiting
// with its number when it does not hold; 0 when all held.
int watchedMountAndUnmount() {
    // A mount namespace of its own: no other process's mounts reach it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return cannotIsolate;
    MountTableWatch watch;
    if (watch.changed()) return 1;  // nothing changed yet
    {
        platform::testing::SmallFileSystem drive("orvo-mount-watch", 1 << 20);
        if (!drive.mounted()) return cannotIsolate;
        // What a caller waiting on the descriptor sees, as the event loop
        // waits for it.
        pollfd waiting{watch.fd(), POLLPRI, 0};
        if (::poll(&waiting, 1, 5000) != 1 || (waiting.revents & POLLPRI) == 0) return 2;
        // The wait took the event.
        if (watch.changed()) return 3;
    }
    if (!watch.changed()) return 4;  // unmounted
    if (watch.changed()) return 5;   // once for each change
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

}  // namespace
