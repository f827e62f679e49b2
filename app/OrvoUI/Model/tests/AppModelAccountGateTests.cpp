// What covers the main window before it can be used, and the speech model
// setup operations the gate's setup screen drives.

#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrvoUI::Model::AccountState;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::DetailTab;
using OrvoUI::Model::Meeting;
using OrvoUI::Model::ModelSetup;
using OrvoUI::Model::RecordingTrigger;
using OrvoUI::Model::Screen;
using OrvoUI::Model::SheetKind;
using OrvoUI::Model::SpeechModelState;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Gate = AppModel::AccountGate;

TEST(AppModelAccountGate, FollowsTheAccountTheRecordingAndTheSpeechModels) {
    const auto signedIn = AccountState::signedIn("Ann", "ann@example.com");
    struct Case {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        std::optional<Gate::Kind> gate;
    };
    const auto missing = [](AppModelTesting& t) { t.device->setSpeechFilesPresent(false); };
    const std::vector<Case> cases = {
        {"no account required", [](AppModelTesting& t) { t->requiresAccount.set(false); },
         std::nullopt},
        {"unknown", [](AppModelTesting& t) { t.account->setAccountState(AccountState::unknown()); },
         Gate::Kind::checking},
        {"signed out", {}, Gate::Kind::signIn},
        {"signing in",
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::signingIn()); },
         Gate::Kind::signIn},
        {"recording while signed out", [](AppModelTesting& t) { t.live->start(); }, std::nullopt},
        {"signed in, models missing",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
         },
         Gate::Kind::models},
        {"signed in, models present",
         [&](AppModelTesting& t) { t.account->setAccountState(signedIn); }, std::nullopt},
        {"signed in, models not required",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
             t->modelsRequired.set(false);
         },
         std::nullopt},
        {"signed in, setup already done",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
             t->markModelsSetupDone(true);
         },
         std::nullopt},
        {"signed in, models not measured yet",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             t.device->setSpeechModels(std::nullopt);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        testing->requiresAccount.set(true);
        testing->modelsRequired.set(true);
        if (c.prepare) c.prepare(testing);
        const auto gate = testing->accountGate();
        ASSERT_EQ(gate.has_value(), c.gate.has_value());
        if (!gate) continue;
        EXPECT_EQ(gate->kind, *c.gate);
        if (gate->kind == Gate::Kind::models) {
            testing->modelSetup.set(ModelSetup::downloading({0.5, {}, {}}));
            EXPECT_EQ(testing->accountGate()->setup, ModelSetup::downloading({0.5, {}, {}}));
        }
    }
}

TEST(AppModelAccountGate, DownloadCancelAndDoneFollowTheSetupsStep) {
    AppModelTesting testing;
    int downloads = 0;
    int cancels = 0;
    int done = 0;
    testing->onDownloadSpeechFiles = [&] { ++downloads; };
    testing->onCancelSpeechDownload = [&] { ++cancels; };
    testing->onModelsSetupDone = [&] { ++done; };

    // Signed out: a toast and nothing else.
    testing->downloadSpeechFiles();
    EXPECT_EQ(testing->toast(), std::optional<std::string>("Sign in to download"));
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::idle());
    EXPECT_EQ(downloads, 0);

    testing.account->setAccountState(AccountState::signedIn("Ann", "ann@example.com"));
    testing->downloadSpeechFiles();
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 1);
    // Running: a second download is ignored; cancel runs the hook, then idle.
    testing->downloadSpeechFiles();
    EXPECT_EQ(downloads, 1);
    testing->cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::idle());
    testing->cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);

    // After a failure: cancel keeps it, download starts again.
    testing->modelSetup.set(ModelSetup::failed("No connection."));
    testing->cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(testing->modelSetup.get().isFailed());
    testing->downloadSpeechFiles();
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 2);

    testing->markModelsSetupDone(false);
    testing->markModelsSetupDone(false);
    EXPECT_TRUE(testing->modelsSetupDone.get());
    EXPECT_EQ(done, 1);
}

// Signed out with an account required, a recording started from elsewhere
// ends on the meeting it became, and the gate waits until the user leaves it.
TEST(AppModelAccountGate, NeverCoversAMeetingJustFinishedOrItsEndOfMeetingSheet) {
    struct Case {
        const char* name;
        std::optional<std::string> recorded;  // the meeting the session stored
        std::function<void(AppModelTesting&)> after;
        std::optional<Gate::Kind> gate;
    };
    const std::vector<Case> cases{
        {"landed on the meeting", "m1", {}, std::nullopt},
        {"another tab of it", "m1",
         [](AppModelTesting& t) { t->go(Screen::detail("m1", DetailTab::transcript)); },
         std::nullopt},
        {"the end-of-meeting sheet", "m1",
         [](AppModelTesting& t) { t->sheet.set(SheetKind::endOfMeeting(0)); }, std::nullopt},
        {"moved on to the library", "m1",
         [](AppModelTesting& t) { t->go(Screen{Screen::Kind::meetings}); }, Gate::Kind::signIn},
        {"moved on to another meeting", "m1",
         [](AppModelTesting& t) { t->go(Screen::detail("m2", DetailTab::summary)); },
         Gate::Kind::signIn},
        {"a later recording stored nothing, then the first meeting opened", "m1",
         [](AppModelTesting& t) {
             t->startRecording(RecordingTrigger::manual);
             t.live->setRecordedMeetingID(std::nullopt);
             t->stopRecording();
             t.live->releaseFinish();
             t.executor.runQueued();
             t->go(Screen::detail("m1", DetailTab::summary));
         },
         Gate::Kind::signIn},
        {"nothing stored to land on", std::nullopt, {}, Gate::Kind::signIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting t;
        t->requiresAccount.set(true);
        for (const char* id : {"m1", "m2"}) {
            Meeting meeting;
            meeting.id = id;
            t.store->addMeeting(meeting, {});
        }
        t.live->setSpeechModels(SpeechModelState::ready());
        t->startRecording(RecordingTrigger::manual);
        t.live->setRecordedMeetingID(c.recorded);
        t.live->holdFinish = true;
        EXPECT_FALSE(t->accountGate());
        t->stopRecording();
        EXPECT_TRUE(t->isFinishing.get());
        EXPECT_FALSE(t->accountGate());
        t.live->releaseFinish();
        t.executor.runQueued();
        ASSERT_FALSE(t->isFinishing.get());
        if (c.recorded) {
            EXPECT_EQ(t->screen.get(), Screen::detail(*c.recorded, DetailTab::summary));
        }
        if (c.after) c.after(t);
        t.executor.runQueued();
        const auto gate = t->accountGate();
        ASSERT_EQ(gate.has_value(), c.gate.has_value());
        if (gate) {
            EXPECT_EQ(gate->kind, *c.gate);
        }
    }
}

}  // namespace
