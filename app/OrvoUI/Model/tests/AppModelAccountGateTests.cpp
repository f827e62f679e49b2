// What covers the main window before it can be used, the notice of missing
// speech models, and the speech model setup operations Settings drives.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace {

using OrvoUI::Model::AccountState;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::AppModelModelSetup;
using OrvoUI::Model::DetailTab;
using OrvoUI::Model::Meeting;
using OrvoUI::Model::ModelSetup;
using OrvoUI::Model::RecordingTrigger;
using OrvoUI::Model::Screen;
using OrvoUI::Model::SheetKind;
using OrvoUI::Model::SpeechModelState;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Gate = AppModelModelSetup::AccountGate;

// Missing speech models cover nothing, with or without an account.
TEST(AppModelAccountGate, FollowsTheAccountAndTheRecordingNotTheSpeechModels) {
    const auto signedIn = AccountState::signedIn("Ann", "ann@example.com");
    // A row's prepare changes a common starting state of account required, models required and
    // nobody signed in. An empty gate means the window stays uncovered; otherwise it holds the
    // kind of cover expected.
    struct Case {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        std::optional<Gate::Kind> gate;
    };
    // The lambdas in the table capture this helper and signedIn by reference, so both have to stay
    // in this scope until the loop below has run the rows.
    const auto missing = [](AppModelTesting& t) { t.device->setSpeechFilesPresent(false); };
    const std::vector<Case> cases = {
        {"no account required",
         [](AppModelTesting& t) { Staging::set(serviceOf(*t).requiresAccount, false); },
         std::nullopt},
        {"no account required, signed out, models missing",
         [&](AppModelTesting& t) {
             // The loop sets requiresAccount to true before it calls prepare, so this write wins.
             // In the other order the row would be tested with an account required.
             Staging::set(serviceOf(*t).requiresAccount, false);
             missing(t);
         },
         std::nullopt},
        {"no account required, models missing and not required",
         [&](AppModelTesting& t) {
             Staging::set(serviceOf(*t).requiresAccount, false);
             Staging::set(modelSetupOf(*t).modelsRequired, false);
             missing(t);
         },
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
         std::nullopt},
        {"signed out, models missing", [&](AppModelTesting& t) { missing(t); }, Gate::Kind::signIn},
        {"signed in, models present",
         [&](AppModelTesting& t) { t.account->setAccountState(signedIn); }, std::nullopt},
        {"signed in, models not required",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
             Staging::set(modelSetupOf(*t).modelsRequired, false);
         },
         std::nullopt},
        {"signed in, setup already done",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
             // Setup marked as done leaves the result the same as in the row with models missing:
             // once signed in, neither the missing files nor this mark brings a cover back.
             modelSetupOf(*t).markModelsSetupDone(true);
         },
         std::nullopt},
        {"signed in, models not measured yet",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             // An empty value stands for models that have not been measured, which is a different
             // state from files known to be absent. Neither one covers the window for a signed-in
             // user.
             t.device->setSpeechModels(std::nullopt);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each row keeps the account, the recording and the staged values of one
        // row from leaking into the next.
        AppModelTesting testing;
        Staging::set(serviceOf(*testing).requiresAccount, true);
        Staging::set(modelSetupOf(*testing).modelsRequired, true);
        // Rows such as "signed out" leave prepare empty to test the starting state itself. Calling
        // an empty std::function throws std::bad_function_call, hence the check.
        if (c.prepare) c.prepare(testing);
        const auto gate = modelSetupOf(*testing).accountGate();
        // Comparing presence first makes the dereference of c.gate below valid: past this line
        // both optionals are filled or both are empty. ASSERT also leaves the whole test on a
        // mismatch, so the remaining rows do not run.
        ASSERT_EQ(gate.has_value(), c.gate.has_value());
        if (!gate) continue;
        EXPECT_EQ(gate->kind, *c.gate);
    }
}

// Runs each row on a new model with models required and no account required, then compares the
// banner with the expected flag. Files have to be known absent for it to show: files present,
// files not yet measured, models not required and a dismissal each give false.
TEST(AppModelAccountGate, TheMissingModelsBannerShowsUntilDismissedOrInstalled) {
    const auto missing = [](AppModelTesting& t) { t.device->setSpeechFilesPresent(false); };
    struct Case {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"models missing", missing, true},
        {"models missing, setup done once",
         [&](AppModelTesting& t) {
             missing(t);
             // Unlike a dismissal, having been through setup once does not silence the banner
             // while the files are absent.
             modelSetupOf(*t).markModelsSetupDone(true);
         },
         true},
        {"models present", {}, false},
        {"not measured yet", [](AppModelTesting& t) { t.device->setSpeechModels(std::nullopt); },
         false},
        {"models not required (the demo library)",
         [&](AppModelTesting& t) {
             missing(t);
             Staging::set(modelSetupOf(*t).modelsRequired, false);
         },
         false},
        {"dismissed",
         [&](AppModelTesting& t) {
             missing(t);
             modelSetupOf(*t).dismissMissingModelsBanner();
         },
         false},
        {"while recording",
         [&](AppModelTesting& t) {
             missing(t);
             // A recording lifts the account cover in the test above, but it leaves this banner in
             // place.
             t.live->start();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        // With no account required the cover stays out of these rows, so the result depends on the
        // models, the dismissal and the recording alone.
        Staging::set(serviceOf(*testing).requiresAccount, false);
        Staging::set(modelSetupOf(*testing).modelsRequired, true);
        if (c.prepare) c.prepare(testing);
        EXPECT_EQ(modelSetupOf(*testing).showsMissingModelsBanner(), c.shown);
    }
}

// A quit while models download asks first; stopping cancels both
// downloads, so the quit need not wait for them.
TEST(AppModelAccountGate, ModelWorkRunsWhileEitherDownloadDoesAndStopsBoth) {
    AppModelTesting testing;
    int speechCancels = 0;
    int translationCancels = 0;
    // The hooks stand in for the real cancel operations. Counting the calls shows which download a
    // stop reached, and that it was reached once.
    hooksOf(*testing).onCancelSpeechDownload = [&] { ++speechCancels; };
    hooksOf(*testing).onCancelTranslationDownload = [&] { ++translationCancels; };
    auto& setup = modelSetupOf(*testing);
    EXPECT_FALSE(setup.modelWorkRunning());
    // A failed setup still holds its message but has nothing left to stop, so it does not count as
    // running work. The finishing step below does count, although the setup is near its end.
    Staging::set(setup.modelSetup, ModelSetup::failed("No connection."));
    EXPECT_FALSE(setup.modelWorkRunning());
    Staging::set(setup.modelSetup, ModelSetup::finishing());
    EXPECT_TRUE(setup.modelWorkRunning());
    // Here the speech setup is the one at work, so its hook runs once and the translation hook
    // stays at 0. The step is back at idle as soon as the call returns, which is why the work no
    // longer counts as running.
    setup.stopModelWork();
    EXPECT_EQ(speechCancels, 1);
    EXPECT_EQ(translationCancels, 0);
    EXPECT_EQ(setup.modelSetup.get(), ModelSetup::idle());
    EXPECT_FALSE(setup.modelWorkRunning());

    // The speech setup is idle from the stop above, so the translation engine alone makes the work
    // count as running. The next stop raises translationCancels to 1 and leaves speechCancels at
    // 1, since there is no speech download to cancel a second time.
    Staging::set(translationOf(*testing).translationEngine,
                 OrvoUI::Model::TranslationEngineState::downloading({}));
    EXPECT_TRUE(setup.modelWorkRunning());
    setup.stopModelWork();
    EXPECT_EQ(speechCancels, 1);
    EXPECT_EQ(translationCancels, 1);
    EXPECT_FALSE(setup.modelWorkRunning());

    // An import from a folder, while it copies or converts; a download's
    // own conversion is no import, and a finished import's folder is
    // still shown but runs nothing.
    int importCancels = 0;
    hooksOf(*testing).onCancelSpeechImport = [&] { ++importCancels; };
    using OrvoUI::Model::SpeechModelSources;
    using Activity = SpeechModelSources::Activity;
    // Activity and folder decide together whether an import is running. Converting with a folder
    // is an import, converting without one belongs to a download, and a folder with an idle
    // activity is a leftover of finished work.
    struct Case {
        Activity activity;
        std::optional<std::string> folder;
        bool import;
    };
    for (const Case& c : {Case{Activity::importing, "/media/models", true},
                          Case{Activity::converting, "/media/models", true},
                          Case{Activity::idle, "/media/models", false},
                          Case{Activity::converting, std::nullopt, false}}) {
        SCOPED_TRACE(static_cast<int>(c.activity));
        SpeechModelSources sources;
        sources.activity = c.activity;
        sources.folder = c.folder;
        // Replacing the whole value gives each row its own state, whatever the stop at the end of
        // the previous row left behind. The model itself is shared by the rows.
        Staging::set(setup.speechModelSources, sources);
        // The counter runs on across the rows, so each one compares against its own start. The
        // first row goes from 0 to 1, the second from 1 to 2, and the last two stay at 2, a
        // difference of 0.
        const int before = importCancels;
        EXPECT_EQ(setup.speechImportRunning(), c.import);
        if (c.import) {
            EXPECT_TRUE(setup.modelWorkRunning());
        }
        // Stop is called in the rows without an import as well, to show that the import hook stays
        // silent when there is no import to cancel.
        setup.stopModelWork();
        EXPECT_EQ(importCancels - before, c.import ? 1 : 0);
    }
}

// Takes one model through the setup's steps in order: refused while signed out, started,
// cancelled, failed, started again. The counts carry over from step to step, so inserting a call
// changes the numbers expected further down.
TEST(AppModelAccountGate, DownloadCancelAndDoneFollowTheSetupsStep) {
    AppModelTesting testing;
    int downloads = 0;
    int cancels = 0;
    int done = 0;
    hooksOf(*testing).onDownloadSpeechFiles = [&] { ++downloads; };
    hooksOf(*testing).onCancelSpeechDownload = [&] { ++cancels; };
    hooksOf(*testing).onModelsSetupDone = [&] { ++done; };

    // Signed out: a toast and nothing else.
    modelSetupOf(*testing).downloadSpeechFiles();
    EXPECT_EQ(toastsOf(*testing).toast(), std::optional<std::string>("Sign in to download"));
    EXPECT_EQ(modelSetupOf(*testing).modelSetup.get(), ModelSetup::idle());
    EXPECT_EQ(downloads, 0);

    testing.account->setAccountState(AccountState::signedIn("Ann", "ann@example.com"));
    modelSetupOf(*testing).downloadSpeechFiles();
    // The step moves to starting within the call itself. That is what lets the second request
    // below be recognised as a repeat and dropped, with downloads still at 1.
    EXPECT_EQ(modelSetupOf(*testing).modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 1);
    // Running: a second download is ignored; cancel runs the hook, then idle.
    modelSetupOf(*testing).downloadSpeechFiles();
    EXPECT_EQ(downloads, 1);
    modelSetupOf(*testing).cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(modelSetupOf(*testing).modelSetup.get(), ModelSetup::idle());
    // With the setup already idle, cancel does not reach the hook again, so the count stays at 1.
    modelSetupOf(*testing).cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);

    // After a failure: cancel keeps it, download starts again.
    Staging::set(modelSetupOf(*testing).modelSetup, ModelSetup::failed("No connection."));
    modelSetupOf(*testing).cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(modelSetupOf(*testing).modelSetup.get().isFailed());
    modelSetupOf(*testing).downloadSpeechFiles();
    EXPECT_EQ(modelSetupOf(*testing).modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 2);

    // Marking twice shows that the hook fires on the first change only: the flag stays true and
    // done ends at 1.
    modelSetupOf(*testing).markModelsSetupDone(false);
    modelSetupOf(*testing).markModelsSetupDone(false);
    EXPECT_TRUE(modelSetupOf(*testing).modelsSetupDone.get());
    EXPECT_EQ(done, 1);
}

// Signed out with an account required, a recording started from elsewhere
// ends on the meeting it became, and the gate waits until the user leaves it.
TEST(AppModelAccountGate, NeverCoversAMeetingJustFinishedOrItsEndOfMeetingSheet) {
    // The after step runs once the recording has finished and the app has landed, so it plays the
    // user's next move. The gate is what is expected after that move.
    struct Case {
        const char* name;
        std::optional<std::string> recorded;  // the meeting the session stored
        std::function<void(AppModelTesting&)> after;
        std::optional<Gate::Kind> gate;
    };
    const std::vector<Case> cases{
        {"landed on the meeting", "m1", {}, std::nullopt},
        {"another tab of it", "m1",
         [](AppModelTesting& t) {
             // The exemption goes by the meeting and not by the exact screen, so changing to its
             // transcript tab keeps the window uncovered.
             navigationOf(*t).go(Screen::detail("m1", DetailTab::transcript));
         },
         std::nullopt},
        {"the end-of-meeting sheet", "m1",
         [](AppModelTesting& t) {
             Staging::set(navigationOf(*t).sheet, SheetKind::endOfMeeting(0));
         },
         std::nullopt},
        {"moved on to the library", "m1",
         [](AppModelTesting& t) { navigationOf(*t).go(Screen{Screen::Kind::meetings}); },
         Gate::Kind::signIn},
        {"moved on to another meeting", "m1",
         [](AppModelTesting& t) { navigationOf(*t).go(Screen::detail("m2", DetailTab::summary)); },
         Gate::Kind::signIn},
        {"a later recording stored nothing, then the first meeting opened", "m1",
         [](AppModelTesting& t) {
             // A second full recording, this time with no stored meeting. It has to be released
             // and the queue run before m1 is opened, so that its outcome is already known. The
             // exemption belonged to the first recording, so opening m1 now brings the sign-in
             // cover.
             recordingOf(*t).startRecording(RecordingTrigger::manual);
             t.live->setRecordedMeetingID(std::nullopt);
             recordingOf(*t).stopRecording();
             t.live->releaseFinish();
             t.executor.runQueued();
             navigationOf(*t).go(Screen::detail("m1", DetailTab::summary));
         },
         Gate::Kind::signIn},
        {"nothing stored to land on", std::nullopt, {}, Gate::Kind::signIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting t;
        Staging::set(serviceOf(*t).requiresAccount, true);
        // Both meetings are in the store before any navigation: m1 is the one the recording lands
        // on, and m2 gives a row another meeting to move to.
        for (const char* id : {"m1", "m2"}) {
            Meeting meeting;
            meeting.id = id;
            t.store->addMeeting(meeting, {});
        }
        t.live->setSpeechModels(SpeechModelState::ready());
        recordingOf(*t).startRecording(RecordingTrigger::manual);
        // The stored meeting and the hold are set while the recording runs, before the stop that
        // makes use of them.
        t.live->setRecordedMeetingID(c.recorded);
        t.live->holdFinish = true;
        EXPECT_FALSE(modelSetupOf(*t).accountGate());
        recordingOf(*t).stopRecording();
        // The held finish keeps the model between stopped and finished. Without the hold this
        // stretch could pass before it was looked at, and a cover flashing up in it would go
        // unnoticed.
        EXPECT_TRUE(OrvoUI::Model::isFinishingOf(*t));
        EXPECT_FALSE(modelSetupOf(*t).accountGate());
        t.live->releaseFinish();
        // Completion goes through the executor's queue, so releasing the finish is not enough.
        // Running the queue brings the model out of finishing and onto the recorded meeting's
        // summary, which the rows take as their starting point.
        t.executor.runQueued();
        ASSERT_FALSE(OrvoUI::Model::isFinishingOf(*t));
        if (c.recorded) {
            EXPECT_EQ(navigationOf(*t).screen.get(),
                      Screen::detail(*c.recorded, DetailTab::summary));
        }
        if (c.after) c.after(t);
        // Runs whatever the user's move has queued, so the gate is read in a settled state.
        t.executor.runQueued();
        const auto gate = modelSetupOf(*t).accountGate();
        ASSERT_EQ(gate.has_value(), c.gate.has_value());
        if (gate) {
            EXPECT_EQ(gate->kind, *c.gate);
        }
    }
}

// Nobody signs in during this test. With the account requirement for downloads turned off, the
// request that gave a toast in the earlier test starts a download instead. Imports are then tried
// in three states, and the last one is accepted.
TEST(AppModelAccountGate, RepositoryDownloadsNeedNoAccountAndImportsWaitForARunningOne) {
    AppModelTesting testing;
    int downloads = 0;
    std::vector<std::string> imports;
    hooksOf(*testing).onDownloadSpeechFiles = [&] { ++downloads; };
    hooksOf(*testing).onImportSpeechModels = [&](const std::string& folder) {
        imports.push_back(folder);
    };
    modelSetupOf(*testing).speechDownloadNeedsAccount = false;

    modelSetupOf(*testing).downloadSpeechFiles();
    EXPECT_EQ(toastsOf(*testing).toast(), std::nullopt);
    EXPECT_EQ(downloads, 1);
    // Neither during a download nor during another import.
    modelSetupOf(*testing).importSpeechModels("/media/models");
    EXPECT_TRUE(imports.empty());
    // Ends the download so that the next refusal can come from the running import alone. With the
    // download still going, either cause would explain an empty list.
    modelSetupOf(*testing).cancelSpeechDownload();
    OrvoUI::Model::SpeechModelSources importing;
    importing.activity = OrvoUI::Model::SpeechModelSources::Activity::importing;
    Staging::set(modelSetupOf(*testing).speechModelSources, importing);
    modelSetupOf(*testing).importSpeechModels("/media/models");
    EXPECT_TRUE(imports.empty());
    // A default value has no import running, so the same call with the same folder now goes
    // through. The list ends with exactly one entry, which also proves the two earlier requests
    // were dropped and not kept for later.
    Staging::set(modelSetupOf(*testing).speechModelSources, {});
    modelSetupOf(*testing).importSpeechModels("/media/models");
    EXPECT_EQ(imports, std::vector<std::string>{"/media/models"});
}

TEST(SpeechModelSourcesText, SaysWhatIsCheckedFetchedOrFound) {
    using OrvoUI::Model::SpeechModelItem;
    using OrvoUI::Model::SpeechModelSources;
    using Activity = SpeechModelSources::Activity;
    using State = SpeechModelItem::State;
    // Arguments are state, total bytes, bytes written and result text. An empty total means the
    // size is unknown, which is not the same as 0, a known size with nothing to move.
    auto item = [](State state, std::optional<std::int64_t> total, std::int64_t written,
                   std::string result = {}) {
        SpeechModelItem made;
        made.state = state;
        made.totalBytes = total;
        made.bytesWritten = written;
        made.result = std::move(result);
        return made;
    };
    struct Case {
        const char* name;
        SpeechModelItem item;
        std::string detail;
        std::optional<double> fraction;
    };
    // A fraction appears for working items only, and sizes use decimal units: 500,000 of 2,000,000
    // bytes reads "500 KB / 2 MB" and gives 0.25. A total of 0 gives 1.0, so there is no division
    // by zero. Finished, failed and absent items show their result text.
    const std::vector<Case> cases = {
        {"waiting, size known (in the name)", item(State::waiting, 1'400'000'000, 0), "",
         std::nullopt},
        {"waiting, size unknown", item(State::waiting, std::nullopt, 0), "", std::nullopt},
        {"cancelled", item(State::waiting, 2'000'000, 0, "cancelled"), "cancelled", std::nullopt},
        {"working", item(State::working, 2'000'000, 500'000), "500 KB / 2 MB", 0.25},
        {"working, nothing to move", item(State::working, 0, 0), "Checking\u2026", 1.0},
        {"installed", item(State::installed, 5, 5, "installed"), "installed", std::nullopt},
        {"failed", item(State::failed, 5, 2, "wrong hash: a.bin"), "wrong hash: a.bin",
         std::nullopt},
        {"absent", item(State::absent, {}, 0, "not in this folder"), "not in this folder",
         std::nullopt},
        {"converting",
         [&] {
             // The bytes are complete here, 2 MB of 2 MB, yet the converted share takes over both
             // outputs. The percentage is cut off and not rounded: 0.437 is 43.7 percent and reads
             // "43 %".
             SpeechModelItem made = item(State::working, 2'000'000, 2'000'000);
             made.converted = 0.437;
             return made;
         }(),
         "Converting\u2026 43 %", 0.437},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrvoUI::Model::detail(c.item), c.detail);
        EXPECT_EQ(OrvoUI::Model::fraction(c.item), c.fraction);
    }

    // One object is changed step by step from here on, so each headline depends on the fields set
    // above it as well as on the latest change. Keep the order when adding a case.
    SpeechModelSources sources;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "");
    sources.activity = Activity::measuring;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "Checking what to download\u2026");
    sources.activity = Activity::downloading;
    sources.totalBytes = 1'400'000'000;
    sources.bytesWritten = 0;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "Downloading 0 KB / 1.4 GB");
    sources.activity = Activity::idle;
    // One installed and one failed item make this a partial result, so the headline gives both the
    // written and the total bytes.
    sources.items = {item(State::installed, 1, 1), item(State::failed, 1, 0)};
    sources.bytesWritten = 120'000'000;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "Downloaded 120 MB of 1.4 GB");
    // With the failed item gone, what is left is installed and the headline gives the total alone.
    // It reads 1.4 GB although bytesWritten still says 120 MB.
    sources.items.pop_back();
    EXPECT_EQ(OrvoUI::Model::headline(sources), "Downloaded 1.4 GB");
    // Nothing could be listed (no connection): the items say why, not
    // "Downloaded 0 KB of 0 KB".
    sources.items = {item(State::failed, std::nullopt, 0, "can\u2019t reach https://hub")};
    sources.totalBytes = 0;
    sources.bytesWritten = 0;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "");
    // The same failed item with no bytes gave an empty headline a moment ago. A folder is enough
    // to get one, because the items listed below it then need to say where they were looked for.
    sources.folder = "/media/usb/models";
    EXPECT_EQ(OrvoUI::Model::headline(sources), "From /media/usb/models:");
    sources.activity = Activity::importing;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "Checking the models in /media/usb/models\u2026");
    sources.activity = Activity::converting;
    sources.converting = "the speech recognizer";
    // The percentage comes from the working item's converted share. The byte counts are both still
    // 0 and play no part in it.
    sources.items.front().state = State::working;
    sources.items.front().converted = 0.43;
    EXPECT_EQ(OrvoUI::Model::headline(sources), "Converting the speech recognizer\u2026 43 %");
}

// Checks that there is no message for an empty list or for installed items alone. With a failure
// in the list, the message is put together from the failed item's name, its result text and a next
// step.
TEST(SpeechModelSourcesText, AFailureNamesTheFirstFailedModelItsCauseAndTheNextStep) {
    using OrvoUI::Model::SpeechModelItem;
    using OrvoUI::Model::SpeechModelSources;
    SpeechModelSources sources;
    EXPECT_EQ(OrvoUI::Model::failureMessage(sources), std::nullopt);
    SpeechModelItem installed;
    installed.name = "Voice detection";
    installed.state = SpeechModelItem::State::installed;
    installed.result = "installed";
    SpeechModelItem failed;
    failed.name = "Speech recognition";
    failed.state = SpeechModelItem::State::failed;
    failed.result = "can\u2019t reach https://huggingface.co";
    sources.items = {installed};
    EXPECT_EQ(OrvoUI::Model::failureMessage(sources), std::nullopt);
    // The installed item comes first on purpose: the message has to skip it and name the failed
    // one, not simply the head of the list.
    sources.items = {installed, failed};
    EXPECT_EQ(OrvoUI::Model::failureMessage(sources),
              "Couldn\u2019t download Speech recognition: can\u2019t reach "
              "https://huggingface.co. Check the connection and the host to download from in "
              "Settings \u203a Models & Memory, then try again, or use a folder that holds the "
              "models.");
}

// The next step follows what the hub answered: only a cause a connection
// could be behind sends the user to check it.
TEST(SpeechModelSourcesText, TheNextStepFollowsTheHubsAnswer) {
    using OrvoUI::Model::SpeechModelItem;
    using OrvoUI::Model::SpeechModelSources;
    // The advice starts with a full stop because the result texts have none at their end. The
    // message is built as name, result, advice, and this closes the sentence the result leaves
    // open.
    const std::string connection =
        ". Check the connection and the host to download from in Settings \u203a Models & "
        "Memory, then try again, or use a folder that holds the models.";
    const std::string host =
        ". Check the host to download from in Settings \u203a Models & Memory, then try again, "
        "or use a folder that holds the models.";
    // A file the hub does not have points to the host, a limit on downloads to waiting, a server
    // error to waiting or another host, and a refusing proxy to the proxy settings. A web page in
    // place of the file counts as a connection problem, since the network and not the hub
    // answered.
    const struct {
        std::string result;
        std::string next;
    } cases[] = {
        {"model.bin: not found on the hub", host},
        {"model.bin: not in the repository", host},
        {"model.bin: the hub is limiting downloads",
         ". Try again in a few minutes, or use a folder that holds the models."},
        {"model.bin: server error 503",
         ". Try again later, check the host to download from in Settings \u203a Models & "
         "Memory, or use a folder that holds the models."},
        {"model.bin: the connection broke", connection},
        {"config.json: the network answered with a web page instead of the file (a sign-in "
         "page of this network?)",
         connection},
        {"https://huggingface.co: the proxy refused the connection (HTTP 403)",
         ". Check the proxy settings, then try again, or use a folder that holds the models."},
        {"https://huggingface.co: the proxy asks for a password (HTTP 407)",
         ". Check the proxy settings, then try again, or use a folder that holds the models."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        SpeechModelItem failed;
        failed.name = "Speech recognition";
        failed.state = SpeechModelItem::State::failed;
        // The rows differ in this text alone, so the wording of a result is what selects the
        // advice. Rewording a result where it is produced can therefore change the next step the
        // user is given.
        failed.result = c.result;
        SpeechModelSources sources;
        sources.items = {failed};
        EXPECT_EQ(OrvoUI::Model::failureMessage(sources),
                  "Couldn\u2019t download Speech recognition: " + c.result + c.next);
    }
}

}  // namespace
