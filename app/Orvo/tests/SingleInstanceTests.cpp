/*
 * Checks how a launch claims a library folder: it either takes the lock file there or hands its
 * action to the process that holds it. The lock tests take, announce, move and drop locks
 * directly, and feed the holder's reader lines it must refuse. The claim tests run through one
 * struct that scripts the hand-over and captures both output streams, while the test process
 * itself plays the holder. Their order matters: the lock is taken, then usually announced, and
 * only then is the claim run. The last tests cover the desktop ids a launch passes on and the
 * names of the actions.
 */
#include "Orvo/SingleInstance.h"

#include "Error/Error.h"
#include "Files/Files.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Orvo {
namespace {

using platform::testing::TemporaryFolder;

TEST(LibraryLock, OneHolderAtATimeAndTheLockGoesWithIt) {
    TemporaryFolder folder{"orvo-library-lock"};
    // Neither level exists yet, so taking the lock has to make the parent folder too.
    const auto library = folder / "new" / "library";
    auto first = LibraryLock::tryTake(library);
    ASSERT_TRUE(first);
    // A missing library folder is made, for its owner alone.
    struct stat st {};
    ASSERT_EQ(::stat(library.c_str(), &st), 0);
    // The mask drops the file type bits that `st_mode` also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Another open of the file is another holder, even in this process.
    EXPECT_FALSE(LibraryLock::tryTake(library));
    // Taking the lock names no one: until the holder announces itself, the library is held but a
    // reader gets no holder.
    EXPECT_FALSE(LibraryLock::holder(library));

    first->announce(":1.42");
    const auto holder = LibraryLock::holder(library);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, ::getpid());
    EXPECT_EQ(holder->busName, ":1.42");
    // An empty bus name is still an announcement. The holder is then known by its process and has
    // no address, unlike the unannounced state above, where there is no holder to read at all.
    first->announce("");
    ASSERT_TRUE(LibraryLock::holder(library));
    EXPECT_EQ(LibraryLock::holder(library)->busName, "");

    // The hold moves with the object. The reset destroys the moved-from lock, which must not
    // release what it no longer owns; the library comes free only when the last owner goes, in the
    // block below.
    LibraryLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(LibraryLock::tryTake(library));
    { LibraryLock gone = std::move(moved); }
    auto next = LibraryLock::tryTake(library);
    ASSERT_TRUE(next);
    // The last holder's line is not the new one's.
    EXPECT_FALSE(LibraryLock::holder(library));
}

// No lock is taken in this test: the holder is read from the file's text alone, so a malformed
// line must give no holder rather than a half-read one.
TEST(LibraryLock, ALockFileThatDoesNotReadAsAHolderNamesNoOne) {
    TemporaryFolder folder{"orvo-library-lock"};
    // Among the refused lines are one without its final newline, process ids that are not positive
    // whole numbers, a bus name without the leading colon, and text after the name.
    for (const std::string text :
         {"", "123", "123 :1.4", "abc :1.4\n", "-5 :1.4\n", "0 :1.4\n", "12 org.other\n",
          "12 :1.4;rm -rf ~\n", "12 :1.4 extra\n", "12x :1.4\n"}) {
        SCOPED_TRACE(text);
        folder.write("orvo.lock", text);
        EXPECT_FALSE(LibraryLock::holder(folder.path()));
    }
    // Only the first line counts; what follows its newline is ignored.
    folder.write("orvo.lock", "4242 :1.7\nanything after\n");
    const auto holder = LibraryLock::holder(folder.path());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, 4242);
    EXPECT_EQ(holder->busName, ":1.7");
}

// A plain file stands where the parent folder should be. This must throw, because an empty result
// means that another holder has the library.
TEST(LibraryLock, AFolderThatCannotBeMadeIsAnError) {
    TemporaryFolder folder{"orvo-library-lock"};
    folder.write("file", "not a folder");
    EXPECT_THROW(LibraryLock::tryTake(folder / "file" / "library"), std::exception);
}

TEST(LibraryLock, WhatCannotBeLockedNamesTheStepTheErrnoAndTheFile) {
    TemporaryFolder folder{"orvo-library-lock"};
    folder.write("file", "not a folder");
    // A folder where the lock file goes: it cannot be opened for writing.
    std::filesystem::create_directories(folder / "library" / "orvo.lock");
    // `failed` is the path the error must name, which depends on the step: the library itself when
    // its folder cannot be made, the lock file when that cannot be opened.
    const struct {
        std::filesystem::path library;
        std::filesystem::path failed;
        int number;
    } cases[] = {
        {folder / "file" / "library", folder / "file" / "library", ENOTDIR},
        {folder / "library", folder / "library" / "orvo.lock", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library.string());
        try {
            LibraryLock::tryTake(c.library);
            ADD_FAILURE() << "taken";
        } catch (const platform::files::FileError& error) {
            EXPECT_EQ(error.errnoValue(), c.number);
            EXPECT_EQ(error.path(), c.failed);
            // The log text has to carry both the system's wording and the number, for example
            // "errno " followed by the value of ENOTDIR.
            const auto logged = platform::files::logDescription(error);
            ASSERT_TRUE(logged);
            EXPECT_NE(logged->find(std::strerror(c.number)), std::string::npos) << *logged;
            EXPECT_NE(logged->find("errno " + std::to_string(c.number)), std::string::npos);
        }
    }
}

// A claim on a library this test holds, with a scripted hand-over.
struct Claim {
    // This folder is itself the library, so a test makes it held by taking the lock on its path
    // before calling `run`.
    TemporaryFolder folder{"orvo-library-claim"};
    std::vector<std::pair<LibraryLock::Holder, InstanceAction>> handed;
    // Replaced by tests that need another state or a failure; a hand-over that fails throws
    // instead of returning a state.
    std::function<InstanceState(InstanceAction)> answer = [](InstanceAction) {
        return InstanceState("recording");
    };
    std::string out, err;

    // `wait` limits how long the claim waits for a holder to announce itself, so it matters only
    // where the lock is held without a name.
    LibraryClaim run(std::optional<InstanceAction> action, double wait = 5) {
        ClaimSetup setup;
        setup.action = action;
        setup.holderWait = wait;
        // The call is noted before the answer is asked for, so a hand-over that throws is still
        // counted.
        setup.handOver = [this](const LibraryLock::Holder& holder, InstanceAction a) {
            handed.emplace_back(holder, a);
            return answer(a);
        };
        std::ostringstream o, e;
        LibraryClaim claim = claimLibrary(folder.path(), setup, o, e);
        out = o.str();
        err = e.str();
        // The claim carries the lock, if it got one, so the library stays taken for as long as the
        // caller keeps the returned value.
        return claim;
    }
};

TEST(LibraryClaim, AFreeLibraryIsTakenAndNothingIsHandedOver) {
    Claim claim;
    // Even with an action set, a launch that gets the lock neither calls the hand-over nor prints
    // anything.
    LibraryClaim taken = claim.run(InstanceAction::toggleRecording);
    EXPECT_TRUE(taken.lock);
    EXPECT_TRUE(claim.handed.empty());
    EXPECT_EQ(claim.out + claim.err, "");
}

TEST(LibraryClaim, AHeldLibraryGetsTheActionAndTheLaunchSaysWhatCameOfIt) {
    struct Case {
        InstanceAction action;
        InstanceState state;
        std::string out;
    };
    // The text follows the state that comes back, not the action sent: the same toggle gives
    // "starts recording once its speech models are ready" for "starting" and "is not recording"
    // for "idle". Showing the window prints nothing.
    const Case cases[] = {
        {InstanceAction::show, "idle", ""},
        {InstanceAction::startRecording, "recording", "Orvo is recording.\n"},
        {InstanceAction::toggleRecording, "starting",
         "Orvo starts recording once its speech models are ready.\n"},
        {InstanceAction::stopRecording, "saving", "Orvo is saving the recording.\n"},
        {InstanceAction::toggleRecording, "idle", "Orvo is not recording.\n"},
        {InstanceAction::startRecording, "paused", "Orvo's recording is paused.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(actionName(c.action)) + " " + c.state);
        Claim claim;
        // Held by this same process, which works because a second open of the lock file counts as
        // another holder.
        auto held = LibraryLock::tryTake(claim.folder.path());
        ASSERT_TRUE(held);
        held->announce(":1.9");
        claim.answer = [&c](InstanceAction) { return c.state; };
        const LibraryClaim second = claim.run(c.action);
        EXPECT_FALSE(second.lock);
        // Handing the action over is a success for the launch, although it did not get the
        // library.
        EXPECT_EQ(second.status, 0);
        ASSERT_EQ(claim.handed.size(), 1u);
        EXPECT_EQ(claim.handed[0].first.pid, ::getpid());
        EXPECT_EQ(claim.handed[0].first.busName, ":1.9");
        EXPECT_EQ(claim.handed[0].second, c.action);
        EXPECT_EQ(claim.out, c.out);
        EXPECT_EQ(claim.err, "");
    }
}

TEST(LibraryClaim, AHolderThatCannotBeReachedIsOneLineAndTheAlreadyRunningStatus) {
    Claim claim;
    auto held = LibraryLock::tryTake(claim.folder.path());
    ASSERT_TRUE(held);
    // Announced with an empty name, so the claim does not wait for a holder to appear and goes on
    // to the hand-over, which fails.
    held->announce("");
    claim.answer = [](InstanceAction) -> InstanceState {
        throw platform::Error("no session bus", "there is no session bus");
    };
    const LibraryClaim second = claim.run(InstanceAction::show);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.status, alreadyRunningStatus);
    EXPECT_EQ(claim.out, "");
    // The whole line is compared. It names the library, the process and the action, and ends with
    // the second text of the thrown error; the first does not appear.
    EXPECT_EQ(claim.err, "Orvo is already running on this library (" +
                             claim.folder.path().string() + ", process " +
                             std::to_string(::getpid()) +
                             ") and cannot be asked to show: there is no session bus\n");
}

TEST(LibraryClaim, AHolderThatNeverSaysWhoItIsIsWaitedForAWhileOnly) {
    Claim claim;
    auto held = LibraryLock::tryTake(claim.folder.path());
    ASSERT_TRUE(held);
    // The lock is held but never announced, so the full wait passes before the claim gives up; 0.2
    // keeps the test short.
    const LibraryClaim second = claim.run(InstanceAction::toggleRecording, 0.2);
    EXPECT_EQ(second.status, alreadyRunningStatus);
    EXPECT_TRUE(claim.handed.empty());
    EXPECT_NE(claim.err.find("Orvo is already running on this library ("), std::string::npos);
    // The first newline must be the last character, so there is exactly one line. Empty text would
    // pass this check by itself, as both sides wrap to the same value, but the check above rules
    // that out.
    EXPECT_EQ(claim.err.find('\n'), claim.err.size() - 1) << claim.err;
}

TEST(LibraryClaim, AHolderThatEndsBeforeItAnswersLeavesTheLibraryToTheLaunch) {
    Claim claim;
    auto held = LibraryLock::tryTake(claim.folder.path());
    ASSERT_TRUE(held);
    held->announce(":1.9");
    // Drops the lock and then fails, like a holder that exits in the middle of the request. The
    // claim has to try the lock again after a failed hand-over instead of reporting that Orvo is
    // already running.
    claim.answer = [&held](InstanceAction) -> InstanceState {
        held.reset();
        throw platform::Error("gone", "it did not answer");
    };
    const LibraryClaim second = claim.run(InstanceAction::show);
    EXPECT_TRUE(second.lock);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(claim.out + claim.err, "");
}

TEST(LibraryClaim, AStartAtLoginAsksTheRunningOrvoForNothing) {
    Claim claim;
    auto held = LibraryLock::tryTake(claim.folder.path());
    ASSERT_TRUE(held);
    held->announce(":1.9");
    // With no action there is nothing to hand over, so finding the library held is a quiet success
    // and not the already-running status.
    const LibraryClaim second = claim.run(std::nullopt);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(claim.handed.empty());
    EXPECT_EQ(claim.out + claim.err, "");
}

TEST(LaunchActivation, ALaunchPassesOnTheIdsTheDesktopGaveItAndNothingElse) {
    using Environment = std::map<std::string, std::string>;
    // The longest id that is passed on: 1024 characters are kept, while the case below with one
    // more is dropped.
    const std::string longest(1024, 't');
    // Each expected pair is the startup id and then the activation token. The two are judged
    // separately, so the tab in the last case drops the startup id but leaves "ok" in place. A
    // space is accepted, other variables are ignored, and an empty value counts the same as a
    // missing one.
    const std::pair<Environment, LaunchActivation> cases[] = {
        {{{"DESKTOP_STARTUP_ID", "launcher-12-host-orvo-0_TIME8352"},
          {"XDG_ACTIVATION_TOKEN", "3f7c-91ab"},
          {"DISPLAY", ":0"}},
         {"launcher-12-host-orvo-0_TIME8352", "3f7c-91ab"}},
        {{{"XDG_ACTIVATION_TOKEN", longest}}, {"", longest}},
        {{{"DESKTOP_STARTUP_ID", "a b"}}, {"a b", ""}},
        {{}, {}},
        {{{"DESKTOP_STARTUP_ID", ""}, {"XDG_ACTIVATION_TOKEN", ""}}, {}},
        // Written by whoever started this process: not passed on.
        {{{"DESKTOP_STARTUP_ID", "id\nremove: ID=other"}, {"XDG_ACTIVATION_TOKEN", longest + "t"}},
         {}},
        {{{"DESKTOP_STARTUP_ID", "tab\t"}, {"XDG_ACTIVATION_TOKEN", "ok"}}, {"", "ok"}},
    };
    for (const auto& [environment, activation] : cases) {
        const LaunchActivation got = launchActivation(environment);
        EXPECT_EQ(got.startupId, activation.startupId);
        EXPECT_EQ(got.activationToken, activation.activationToken);
    }
}

TEST(InstanceAction, NamesAreTheOptionsWithoutTheirDashes) {
    // Each action must survive the trip to its name and back, so two actions sharing a name would
    // fail here.
    for (const InstanceAction action :
         {InstanceAction::show, InstanceAction::startRecording, InstanceAction::stopRecording,
          InstanceAction::toggleRecording})
        EXPECT_EQ(actionNamed(actionName(action)), action);
    EXPECT_EQ(actionName(InstanceAction::toggleRecording), "toggle-recording");
    // Names match exactly: another case, or the option with its dashes still on, gives no action.
    EXPECT_FALSE(actionNamed("Show"));
    EXPECT_FALSE(actionNamed("--show"));
}

}  // namespace
}  // namespace Orvo
