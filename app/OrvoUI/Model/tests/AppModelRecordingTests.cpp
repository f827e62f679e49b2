// The speech model setup as the model drives it, deleting downloaded files,
// and naming a speaker on the end-of-meeting sheet.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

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
    rig->hooks.onDownloadSpeechFiles = [&] { ++downloads; };
    rig->hooks.onCancelSpeechDownload = [&] { ++cancels; };
    rig->modelSetup().downloadSpeechFiles();
    EXPECT_EQ(rig->toasts().toast(), "Sign in to download");
    // What to do next, not something done: no check mark.
    EXPECT_EQ(rig->toasts().toastKind(), ToastKind::guidance);
    EXPECT_EQ(rig->modelSetup().modelSetup.get(), ModelSetup::idle());

    rig.executor.runUntilDone(rig.account->signIn("me@example.com", "correct horse"));
    rig->modelSetup().downloadSpeechFiles();
    rig->modelSetup().downloadSpeechFiles();  // running: nothing
    EXPECT_EQ(rig->modelSetup().modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 1);
    rig->modelSetup().cancelSpeechDownload();
    EXPECT_EQ(rig->modelSetup().modelSetup.get(), ModelSetup::idle());
    EXPECT_EQ(cancels, 1);

    // After a failure: a cancel leaves it shown, a download starts again.
    Staging::set(rig->modelSetup().modelSetup, ModelSetup::failed("The download stopped."));
    rig->modelSetup().cancelSpeechDownload();
    EXPECT_EQ(rig->modelSetup().modelSetup.get(), ModelSetup::failed("The download stopped."));
    EXPECT_EQ(cancels, 1);
    rig->modelSetup().downloadSpeechFiles();
    EXPECT_EQ(rig->modelSetup().modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 2);
}

TEST(AppModelRecording, TheSetupIsMarkedDoneOnceAndARestoredOneTellsNobody) {
    for (bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "restoring" : "finished now");
        AppModelTesting rig;
        int told = 0;
        rig->hooks.onModelsSetupDone = [&] { ++told; };
        rig->modelSetup().markModelsSetupDone(restoring);
        rig->modelSetup().markModelsSetupDone(false);
        EXPECT_TRUE(rig->modelSetup().modelsSetupDone.get());
        EXPECT_EQ(told, restoring ? 0 : 1);
    }
}

TEST(AppModelRecording, DeletingFilesSaysWhatHappened) {
    struct Case {
        const char* name;
        bool recording;
        std::function<std::int64_t(AppModelRecording::DownloadedFiles)> deletion;
        std::string toast;
        // Only what was done reads as done.
        ToastKind kind;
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
            rig.live->pause();
        }
        std::vector<AppModelRecording::DownloadedFiles> asked;
        rig->recording().deleteDownloadedFiles = [&](AppModelRecording::DownloadedFiles kind) {
            asked.push_back(kind);
            return c.deletion(kind);
        };
        rig->recording().deleteFiles(AppModelRecording::DownloadedFiles::translation);
        EXPECT_EQ(rig->toasts().toast(), c.toast);
        EXPECT_EQ(rig->toasts().toastKind(), c.kind);
        EXPECT_EQ(rig.device->refreshCount, c.refreshes);
        EXPECT_EQ(asked.size(), c.recording ? 0u : 1u);
        EXPECT_EQ(rig.analytics->texts(), c.events);
    }
}

TEST(AppModelRecording, ASpeakerNamedAtTheEndIsNamedInTheSessionAndTheStoredMeeting) {
    AppModelTesting rig;
    Meeting meeting;
    meeting.id = "m1";
    rig.store->addMeeting(meeting, {});
    rig.live->setRecordedMeetingID("m1");
    rig->recording().nameSpeakerAtEnd("me", "Someone");
    rig->recording().nameSpeakerAtEnd("pending", "Someone");
    EXPECT_TRUE(rig.store->speakerCalls.empty());
    rig->recording().nameSpeakerAtEnd("s2", std::string("  Lan \n"));
    rig->recording().nameSpeakerAtEnd("s3", std::string(" \n "));
    EXPECT_EQ(rig.store->speakerCalls, (std::vector<std::string>{"renameSpeaker(m1, s2, Lan)",
                                                                 "renameSpeaker(m1, s3, none)"}));
    EXPECT_EQ(rig.live->displayName("s2"), "Lan");
}

}  // namespace

TEST(AppModelRecording, TogglingPausePausesARecordingAndResumesAPausedOne) {
    AppModelTesting rig;
    rig.live->start();
    rig->recording().togglePause();
    EXPECT_EQ(rig.live->state(), LiveState::paused);
    rig->recording().togglePause();
    EXPECT_EQ(rig.live->state(), LiveState::recording);
}
