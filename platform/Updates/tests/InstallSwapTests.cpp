/*
 * Exercises the replacement of an installed tree by a staged one, from install through the counted
 * starts to confirmation or return to the old tree. The fixture writes build 41 as the live tree
 * and unpacks a package, build 42 by default, beside it; digests of both trees then show which one
 * stands at the live path. The marker file carries the state from one start to the next, so cases
 * either let install write it or write it by hand to imitate an interruption. Separate tests cover
 * a killed unpack, the relaunch, the check for a writable folder and the state folder.
 */
#include "Updates/InstallSwap.h"

#include "Updates/testing/UpdateFixtures.h"
#include "testing/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace platform::updates;
using namespace update_fixtures;

namespace {

// Every case runs with the atomic exchange and with the two renames that
// stand in for it.
class InstallSwapTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        writeLiveTree(live, 41);
        oldDigest = treeDigest(live);
    }

    // The last value picks the way of swapping: true for the atomic exchange, false for the two
    // renames.
    InstallSwap swapper() const { return InstallSwap({live, folder / "state/Orvo", GetParam()}); }

    // Calls unpack alone, so the package needs no signature and its program is not run. The new
    // digest is taken here because after a swap update.app() holds the old tree instead.
    StagedUpdate staged(std::int64_t build = 42) {
        const fs::path package = folder / "package.zip";
        writeZip(package, appEntries(build));
        StagedUpdate update = UpdatePackage::unpack(package, live, {41, build, "beta"});
        newDigest = treeDigest(update.app());
        return update;
    }

    // Reads the raw file rather than going through pending(), so the key names on disk are checked
    // too. With no marker, readAll gives empty text and the parse throws.
    nlohmann::json marker(const InstallSwap& swap) const {
        return nlohmann::json::parse(readAll(swap.markerPath()));
    }

    // Must stay ahead of live, whose initializer uses it; members are initialized in the order
    // they are declared.
    platform::testing::TemporaryFolder folder{"install-swap"};
    fs::path live = folder / "install/Orvo.app";
    std::string oldDigest;
    std::string newDigest;
};

TEST_P(InstallSwapTest, SwapsTheNewTreeInAndKeepsTheOldUntilConfirmed) {
    InstallSwap swap = swapper();
    const StagedUpdate update = staged();
    swap.install(update, 41);

    EXPECT_EQ(treeDigest(live), newDigest);
    const auto pending = swap.pending();
    ASSERT_TRUE(pending);
    // The old folder is the path the new tree was staged at: the two trees have changed places.
    // The final 0 is the number of starts tried so far.
    EXPECT_EQ(*pending, (PendingUpdate{live, update.app(), 41, 42, 0}));
    EXPECT_EQ(treeDigest(pending->oldFolder), oldDigest);
    const auto json = marker(swap);
    EXPECT_EQ(json["previousBuild"], 41);
    EXPECT_EQ(json["newBuild"], 42);
    EXPECT_EQ(json["startAttempts"], 0);
    EXPECT_EQ(swap.executable(), live / "bin/orvo");

    EXPECT_EQ(swap.atStartup(42), StartupAction::run);
    EXPECT_EQ(swap.pending()->startAttempts, 1);
    // The staging folder has to outlive this start, since it now holds the only copy of the old
    // tree to go back to.
    EXPECT_EQ(stagingFolders(live), std::vector<fs::path>{update.staging});

    swap.confirmStarted(42);
    EXPECT_FALSE(fs::exists(swap.markerPath()));
    EXPECT_TRUE(stagingFolders(live).empty());
    EXPECT_EQ(treeDigest(live), newDigest);
    EXPECT_FALSE(swap.takeFailure());
}

TEST_P(InstallSwapTest, TheThirdUnconfirmedStartRestoresTheOldTree) {
    InstallSwap swap = swapper();
    swap.install(staged(), 41);

    // The count goes from 0 to 1 and then 2 while build 42 is allowed to run; the third start
    // without a confirmation swaps the old tree back instead.
    EXPECT_EQ(swap.atStartup(42), StartupAction::run);
    EXPECT_EQ(swap.atStartup(42), StartupAction::run);
    EXPECT_EQ(swap.pending()->startAttempts, 2);
    EXPECT_EQ(swap.atStartup(42), StartupAction::relaunchPrevious);

    EXPECT_EQ(treeDigest(live), oldDigest);
    EXPECT_FALSE(fs::exists(swap.markerPath()));
    EXPECT_TRUE(stagingFolders(live).empty());
    // Names the failed build 42 and the restored build 41. Taking the failure also clears it, so
    // the second call finds nothing.
    EXPECT_EQ(swap.takeFailure(), (UpdateFailure{42, 41}));
    EXPECT_FALSE(swap.takeFailure());
    // The old build starts as usual.
    EXPECT_EQ(swap.atStartup(41), StartupAction::run);
    EXPECT_EQ(treeDigest(live), oldDigest);
}

TEST_P(InstallSwapTest, AMarkerOfAnotherBuildRemovesTheUnusedTree) {
    // As a crash between the marker and the swap leaves it: the old build
    // still runs and the staged tree is the unused one.
    InstallSwap swap = swapper();
    const StagedUpdate update = staged();
    PendingUpdate pending{live, update.app(), 41, 42, 0};
    fs::create_directories(swap.markerPath().parent_path());
    // Written by hand in place of install, so the marker exists while the live path still holds
    // build 41.
    writeAll(swap.markerPath(), nlohmann::json{{"liveFolder", live.string()},
                                               {"oldFolder", update.app().string()},
                                               {"previousBuild", 41},
                                               {"newBuild", 42},
                                               {"startAttempts", 0}}
                                    .dump());
    EXPECT_EQ(swap.pending(), pending);

    // The running build 41 is not the marker's new build 42, so no swap took place. The start
    // drops the staged tree and the marker and restores nothing.
    EXPECT_EQ(swap.atStartup(41), StartupAction::run);
    EXPECT_FALSE(fs::exists(swap.markerPath()));
    EXPECT_TRUE(stagingFolders(live).empty());
    EXPECT_EQ(treeDigest(live), oldDigest);
}

TEST_P(InstallSwapTest, StartUpRemovesStaleStagingButNothingAMarkerCouldNameElsewhere) {
    InstallSwap swap = swapper();
    // Carries the staging prefix but no marker names it, like the remains of an unpack that broke
    // off.
    writeAll(live.parent_path() / ".Orvo.app.staging-AbC123/Orvo.app/bin/orvo", "half");
    writeAll(live.parent_path() / "Other.app/keep", "keep");
    const fs::path elsewhere = folder / "elsewhere/Orvo.app";
    writeAll(elsewhere / "precious", "precious");
    fs::create_directories(swap.markerPath().parent_path());
    // Five attempts are past the point of restoring, so a marker that was believed would move the
    // elsewhere tree into the live path. Its old folder is not in a staging folder beside the live
    // one, so pending() rejects it and the start deletes just the marker.
    writeAll(swap.markerPath(), nlohmann::json{{"liveFolder", live.string()},
                                               {"oldFolder", elsewhere.string()},
                                               {"previousBuild", 41},
                                               {"newBuild", 42},
                                               {"startAttempts", 5}}
                                    .dump());

    EXPECT_FALSE(swap.pending());
    EXPECT_EQ(swap.atStartup(42), StartupAction::run);
    EXPECT_TRUE(stagingFolders(live).empty());
    EXPECT_TRUE(fs::exists(live.parent_path() / "Other.app/keep"));
    EXPECT_TRUE(fs::exists(elsewhere / "precious"));
    EXPECT_FALSE(fs::exists(swap.markerPath()));
    EXPECT_EQ(treeDigest(live), oldDigest);

    // A marker of another installation is left to it.
    const std::string foreign = nlohmann::json{
        {"liveFolder", elsewhere.string()},
        {"oldFolder", elsewhere.string()},
        {"previousBuild", 1},
        {"newBuild", 2},
        {"startAttempts", 0}}.dump();
    // Here the live folder itself differs, so the marker must survive byte for byte.
    writeAll(swap.markerPath(), foreign);
    EXPECT_EQ(swap.atStartup(41), StartupAction::run);
    EXPECT_EQ(readAll(swap.markerPath()), foreign);
}

TEST_P(InstallSwapTest, AFailedSwapLeavesTheInstalledTreeAndNoMarker) {
    InstallSwap swap = swapper();
    const StagedUpdate update = staged();
    // Leaves the staging folder without its Orvo.app, so the swap has nothing to move in and
    // install must undo what it began.
    fs::remove_all(update.app());
    try {
        swap.install(update, 41);
        ADD_FAILURE() << "installed without a staged tree";
    } catch (const UpdatePackageError& error) {
        EXPECT_EQ(error.kind(), UpdatePackageErrorKind::installFailed);
    }
    EXPECT_EQ(treeDigest(live), oldDigest);
    EXPECT_FALSE(fs::exists(swap.markerPath()));

    // A staging folder that is not beside the installed one is refused.
    StagedUpdate elsewhere = staged();
    // The name keeps the staging prefix, but the parent is the temporary folder instead of
    // install/, so the location alone is what gets it refused.
    const fs::path moved = folder / ".Orvo.app.staging-moved";
    fs::rename(elsewhere.staging, moved);
    elsewhere.staging = moved;
    EXPECT_THROW(swap.install(elsewhere, 41), UpdatePackageError);
    EXPECT_EQ(treeDigest(live), oldDigest);
}

// Runs each TEST_P case twice, with names ending in Atomic for true and TwoRenames for false.
INSTANTIATE_TEST_SUITE_P(Exchange, InstallSwapTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? std::string("Atomic") : std::string("TwoRenames");
                         });

TEST(InstallSwapCrash, AChildKilledMidUnpackLeavesStagingTheNextStartRemoves) {
    platform::testing::TemporaryFolder folder{"install-crash"};
    const fs::path live = folder / "install/Orvo.app";
    writeLiveTree(live, 41);
    const std::string liveDigest = treeDigest(live);
    auto entries = appEntries(42);
    // Adds 40 MiB so that plenty is left to unpack at the moment of the kill. The parts are
    // stored, since runs of one letter deflate about a thousandfold and could exceed the ratio
    // limit of 200.
    for (int i = 0; i < 40; ++i) {
        entries.push_back({"Orvo.app/lib/part" + std::to_string(i), std::string(1 << 20, 'p'),
                           S_IFREG | 0644, false});
    }
    const fs::path package = folder / "large.zip";
    writeZip(package, entries);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return from the test body, or it would run the parent's destructors and
    // the remaining tests.
    if (child == 0) {
        ::close(ready[0]);
        bool told = false;
        try {
            UpdatePackage::unpack(package, live, {41, 42, "beta"}, {},
                                  [&](std::uint64_t done, std::uint64_t total) {
                                      if (!told && done > total / 4) {
                                          told = true;
                                          if (::write(ready[1], "x", 1) != 1) std::abort();
                                          // Holds unpack inside its progress callback until
                                          // SIGKILL, which gives it no chance to clean up its
                                          // staging folder.
                                          for (;;) ::pause();
                                      }
                                  });
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a child that ends early makes this read return 0, so the
    // test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells death by the signal from the child's own _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_EQ(stagingFolders(live).size(), 1u);
    InstallSwap swap({live, folder / "state/Orvo"});
    EXPECT_EQ(swap.atStartup(41), StartupAction::run);
    EXPECT_TRUE(stagingFolders(live).empty());
    EXPECT_EQ(treeDigest(live), liveDigest);
}

TEST(InstallSwapRelaunch, ExecsTheProgramWithOnlyItsName) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Does not return when the exec works, so status 100 would mean that it failed.
        relaunch(ORVO_UPDATES_TEST_PROGRAM);
        ::_exit(100);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The program ends with 2 when it is given no --version.
    EXPECT_EQ(WEXITSTATUS(status), 2);

    const pid_t missing = ::fork();
    ASSERT_GE(missing, 0);
    // A failed exec comes back with its error number; the child reports ENOENT as 7 and other
    // results as 8.
    if (missing == 0) ::_exit(relaunch("/nonexistent/bin/orvo") == ENOENT ? 7 : 8);
    ASSERT_EQ(::waitpid(missing, &status, 0), missing);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(InstallSwapState, AFolderItCannotWriteIsRefusedBeforeAnyDownload) {
    platform::testing::TemporaryFolder folder{"install-writable"};
    writeLiveTree(folder / "install/Orvo.app", 41);
    EXPECT_NO_THROW(InstallSwap({folder / "install/Orvo.app", folder / "state"}).checkWritable());
    // The first path lacks its parent folder; the second has the parent but no installed tree.
    // Both must give cannotStage.
    for (const fs::path& live : {folder / "missing/Orvo.app", folder / "install/Missing.app"}) {
        try {
            InstallSwap({live, folder / "state"}).checkWritable();
            ADD_FAILURE() << live;
        } catch (const UpdatePackageError& error) {
            EXPECT_EQ(error.kind(), UpdatePackageErrorKind::cannotStage);
        }
    }
}

TEST(InstallSwapState, TheStateFolderFollowsXdg) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string savedText = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", "/var/state-of-someone", 1);
    EXPECT_EQ(InstallSwap::defaultStateFolder(), fs::path("/var/state-of-someone/Orvo"));
    EXPECT_EQ(InstallSwap({"/opt/Orvo.app", "/var/state-of-someone/Orvo"}).markerPath(),
              fs::path("/var/state-of-someone/Orvo/update-pending.json"));
    // A variable that was unset is removed again rather than left empty, so later tests see the
    // same environment.
    if (saved) {
        ::setenv("XDG_STATE_HOME", savedText.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
}

}  // namespace
