// The speech model setup as the model drives it, deleting downloaded files,
// and naming a speaker on the end-of-meeting sheet.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/LiveRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

TEST(AppModelRecording, TheSpeechDownloadNeedsAnAccountAndStartsOnceAtATime) {
    AppModelTesting rig;
    int downloads = 0;
    int cancels = 0;
    // The hooks do the real work outside the model. Counting them shows that a refused or repeated
    // request never gets that far.
    hooksOf(*rig).onDownloadSpeechFiles = [&] { ++downloads; };
    hooksOf(*rig).onCancelSpeechDownload = [&] { ++cancels; };
    modelSetupOf(*rig).downloadSpeechFiles();
    EXPECT_EQ(toastsOf(*rig).toast(), "Sign in to download");
    // What to do next, not something done: no check mark.
    EXPECT_EQ(toastsOf(*rig).toastKind(), ToastKind::guidance);
    // The refusal must leave the setup idle. If it were already starting, the download after
    // signing in would be taken for a second one and ignored.
    EXPECT_EQ(modelSetupOf(*rig).modelSetup.get(), ModelSetup::idle());

    // Signing in is asynchronous, and on the manual executor it goes no further by itself, so it
    // is run to its end before the next request.
    rig.executor.runUntilDone(rig.account->signIn("me@example.com", "correct horse"));
    modelSetupOf(*rig).downloadSpeechFiles();
    modelSetupOf(*rig).downloadSpeechFiles();  // running: nothing
    EXPECT_EQ(modelSetupOf(*rig).modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 1);
    modelSetupOf(*rig).cancelSpeechDownload();
    EXPECT_EQ(modelSetupOf(*rig).modelSetup.get(), ModelSetup::idle());
    // A cancel tells the hook only when a download was under way. The cancel after the failure
    // below therefore leaves this count at 1.
    EXPECT_EQ(cancels, 1);

    // After a failure: a cancel leaves it shown, a download starts again.
    Staging::set(modelSetupOf(*rig).modelSetup, ModelSetup::failed("The download stopped."));
    modelSetupOf(*rig).cancelSpeechDownload();
    EXPECT_EQ(modelSetupOf(*rig).modelSetup.get(), ModelSetup::failed("The download stopped."));
    EXPECT_EQ(cancels, 1);
    // A failed setup does not block a new request as a running one does: it goes straight to
    // starting, and the hook is called a second time.
    modelSetupOf(*rig).downloadSpeechFiles();
    EXPECT_EQ(modelSetupOf(*rig).modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 2);
}

TEST(AppModelRecording, TheSetupIsMarkedDoneOnceAndARestoredOneTellsNobody) {
    // The second call must do nothing in either round. After a restored setup it would otherwise
    // announce as new what was finished in an earlier run, and after a finished one it would tell
    // twice.
    for (bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "restoring" : "finished now");
        AppModelTesting rig;
        int told = 0;
        hooksOf(*rig).onModelsSetupDone = [&] { ++told; };
        modelSetupOf(*rig).markModelsSetupDone(restoring);
        modelSetupOf(*rig).markModelsSetupDone(false);
        EXPECT_TRUE(modelSetupOf(*rig).modelsSetupDone.get());
        EXPECT_EQ(told, restoring ? 0 : 1);
    }
}

TEST(AppModelRecording, DeletingFilesSaysWhatHappened) {
    struct Case {
        const char* name;
        bool recording;
        // What the model's delete function does in this case: it returns the number of bytes freed
        // or throws.
        std::function<std::int64_t(AppModelRecording::DownloadedFiles)> deletion;
        std::string toast;
        // Only what was done reads as done.
        ToastKind kind;
        // How often the device figures are read again. A deletion that ran refreshes them even if
        // it freed nothing; one that was refused or failed does not.
        std::size_t refreshes;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"while recording",
         true,
         [](AppModelRecording::DownloadedFiles) { return std::int64_t{5}; },
         "Stop the recording first",
         ToastKind::guidance,
         0,
         {}},
        {"freed",
         false,
         [](AppModelRecording::DownloadedFiles) { return std::int64_t{1'500'000}; },
         "Freed 1.5 MB",
         ToastKind::confirmation,
         1,
         {}},
        {"nothing there",
         false,
         [](AppModelRecording::DownloadedFiles) { return std::int64_t{0}; },
         "Nothing to delete",
         ToastKind::guidance,
         1,
         {}},
        {"failing",
         false,
         [](AppModelRecording::DownloadedFiles) -> std::int64_t {
             // The exception text holds a path. Neither the toast nor the analytics event may
             // repeat it: the user gets a general sentence, and the event only an unknown code and
             // the surface.
             throw std::runtime_error("/home/x");
         },
         "Couldn\u2019t delete the files",
         ToastKind::failure,
         0,
         {"error_shown(code=unknown surface=settings)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting rig;
        if (c.recording) {
            rig.live->start();
            // The session is paused on purpose: a paused recording still needs its files, so
            // deletion must be refused just as while it runs.
            rig.live->pause();
        }
        std::vector<AppModelRecording::DownloadedFiles> asked;
        // The function is replaced before the call, so no real files are touched. It notes each
        // request, which lets the test tell a refusal before the deletion from a deletion that
        // freed nothing.
        recordingOf(*rig).deleteDownloadedFiles = [&](AppModelRecording::DownloadedFiles kind) {
            asked.push_back(kind);
            return c.deletion(kind);
        };
        recordingOf(*rig).deleteFiles(AppModelRecording::DownloadedFiles::translation);
        EXPECT_EQ(toastsOf(*rig).toast(), c.toast);
        EXPECT_EQ(toastsOf(*rig).toastKind(), c.kind);
        EXPECT_EQ(rig.device->refreshCount, c.refreshes);
        // While recording, the delete function must not be reached at all; otherwise it is asked
        // exactly once.
        EXPECT_EQ(asked.size(), c.recording ? 0u : 1u);
        EXPECT_EQ(rig.analytics->texts(), c.events);
    }
}

TEST(AppModelRecording, ASpeakerNamedAtTheEndIsNamedInTheSessionAndTheStoredMeeting) {
    AppModelTesting rig;
    Meeting meeting;
    meeting.id = "m1";
    rig.store->addMeeting(meeting, {});
    // Links the live session to the stored meeting. The renames below go to m1 through this id.
    rig.live->setRecordedMeetingID("m1");
    // The ids "me" and "pending" are not speakers that can be named here, so neither call may
    // reach the store.
    recordingOf(*rig).nameSpeakerAtEnd("me", "Someone");
    recordingOf(*rig).nameSpeakerAtEnd("pending", "Someone");
    EXPECT_TRUE(rig.store->speakerCalls.empty());
    recordingOf(*rig).nameSpeakerAtEnd("s2", std::string("  Lan \n"));
    // The name is trimmed before it is used. "  Lan \n" becomes "Lan", while a name of nothing but
    // blanks is passed to the store as none and not as an empty name.
    recordingOf(*rig).nameSpeakerAtEnd("s3", std::string(" \n "));
    EXPECT_EQ(rig.store->speakerCalls, (std::vector<std::string>{"renameSpeaker(m1, s2, Lan)",
                                                                 "renameSpeaker(m1, s3, none)"}));
    // The live session is told as well as the store, so the sheet shows the new name without
    // reading the meeting again.
    EXPECT_EQ(rig.live->displayName("s2"), "Lan");
}

}  // namespace

// The same call does both things, choosing by the session's present state. The two calls in a row
// check each direction.
TEST(AppModelRecording, TogglingPausePausesARecordingAndResumesAPausedOne) {
    AppModelTesting rig;
    rig.live->start();
    recordingOf(*rig).togglePause();
    EXPECT_EQ(rig.live->state(), LiveState::paused);
    recordingOf(*rig).togglePause();
    EXPECT_EQ(rig.live->state(), LiveState::recording);
}
