// A library on a drive: a launch without the drive tells its empty mount
// point (or the place where the drive's folder was) from a library to be
// made, so that nothing of the library is made there.

#include "OrvoStore/LibraryDrive.h"
#include "OrvoStore/OrvoStore.h"

#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

TEST(LibraryDrive, ALibraryWhoseDriveIsNotMountedIsToldFromOneToBeMade) {
    platform::testing::TemporaryFolder state("orvo-library-drives");
    const LibraryDrive drive(state.path() / "Orvo" / "library-drives.json");
    const struct {
        const char* name;
        const char* below;  // the library's folder below the drive's mount point
    } places[] = {{"a folder on the drive", "Orvo"}, {"the drive itself", ""}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        platform::testing::SmallFileSystem disk("orvo-library-drive", 8 << 20);
        if (!disk.mounted()) GTEST_SKIP() << disk.problem();
        const fs::path root = *place.below ? disk.path() / place.below : disk.path();
        // Never opened here: a library to be made.
        EXPECT_FALSE(drive.isAbsent(root));
        { OrvoStore opened(root); }
        drive.remember(root);
        EXPECT_FALSE(drive.isAbsent(root)) << "there with its database";

        // Pulled out: its empty mount point is left where it was.
        ASSERT_EQ(::umount2(disk.path().c_str(), MNT_DETACH), 0);
        EXPECT_TRUE(drive.isAbsent(root));
        EXPECT_FALSE(drive.isAbsent(state.path() / "elsewhere")) << "another place, never opened";
        // Back: the library is there again.
        ASSERT_EQ(::mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=8m"), 0);
        EXPECT_FALSE(drive.isAbsent(root)) << "a fresh drive at its place holds no library, "
                                              "yet it is the drive the library was on";
    }
}

// A library removed from a drive that is there may be made again: it is
// not waiting for its drive.
TEST(LibraryDrive, ALibraryRemovedFromItsDriveIsNotAbsent) {
    platform::testing::TemporaryFolder state("orvo-library-drives");
    platform::testing::TemporaryFolder home("orvo-library-home");
    const LibraryDrive drive(state.path() / "library-drives.json");
    const fs::path root = home.path() / "Orvo";
    { OrvoStore opened(root); }
    drive.remember(root);
    fs::remove_all(root);
    EXPECT_FALSE(drive.isAbsent(root));
    // Nothing is kept without a memory.
    const LibraryDrive none(std::nullopt);
    none.remember(root);
    EXPECT_FALSE(none.isAbsent(root));
}

}  // namespace
}  // namespace OrvoStore
