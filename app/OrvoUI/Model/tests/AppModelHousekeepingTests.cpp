// Audio retention, the clean-up and sample actions with their toasts, the
// service region, the sign-in sheet and password sign-in, and the watch
// that leaves settings when a required account is lost.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Settings.h"

#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using AppModelTopic = AppModelTopic;
using Event = OrvoAnalytics::AnalyticsEvent;
using Texts = std::vector<std::string>;

namespace {

// Compared whole against the analytics texts by each case below that makes a settings action fail.
// The hooks there throw plain std::runtime_error, and the expected event carries code=unknown,
// with nothing of the exception's message.
const std::string settingsFailure = "error_shown(code=unknown surface=settings)";

Meeting libraryMeeting(const std::string& id) {
    Meeting meeting;
    meeting.id = id;
    meeting.title = "Planning";
    return meeting;
}

}  // namespace

// The stored value must be an integer and one of the three day counts. Anything else reads as
// forever_, including a 30 stored as text or as a floating-point number, so the type under the key
// counts as much as the value.
TEST(AudioRetention, OnlyAStoredSevenThirtyOrNinetyKeepsLessThanForever) {
    struct Case {
        const char* what;
        // A function instead of a plain value, because the cases write the same key through
        // different setters: integer, string, number and boolean.
        std::function<void(Settings&)> store;
        AudioRetention read;
    };
    const Case cases[] = {
        {"nothing", [](Settings&) {}, AudioRetention::forever_},
        {"7", [](Settings& s) { s.setInteger(audioRetentionDefaultsKey, 7); },
         AudioRetention::week},
        {"30", [](Settings& s) { s.setInteger(audioRetentionDefaultsKey, 30); },
         AudioRetention::month},
        {"90", [](Settings& s) { s.setInteger(audioRetentionDefaultsKey, 90); },
         AudioRetention::quarter},
        {"0", [](Settings& s) { s.setInteger(audioRetentionDefaultsKey, 0); },
         AudioRetention::forever_},
        {"14", [](Settings& s) { s.setInteger(audioRetentionDefaultsKey, 14); },
         AudioRetention::forever_},
        {"-7", [](Settings& s) { s.setInteger(audioRetentionDefaultsKey, -7); },
         AudioRetention::forever_},
        {"the text 30", [](Settings& s) { s.setString(audioRetentionDefaultsKey, "30"); },
         AudioRetention::forever_},
        {"the number 30.0", [](Settings& s) { s.setNumber(audioRetentionDefaultsKey, 30.0); },
         AudioRetention::forever_},
        {"a flag", [](Settings& s) { s.setBoolean(audioRetentionDefaultsKey, true); },
         AudioRetention::forever_},
    };
    for (const auto& c : cases) {
        // New settings for each case, so the "nothing" case really reads an absent key and no case
        // sees what an earlier one stored.
        MemorySettings settings;
        c.store(settings);
        EXPECT_EQ(savedAudioRetention(settings), c.read) << c.what;
    }

    // The plain conversion tells an unknown count from forever: 14 gives nullopt here, while 0 is
    // forever_ itself. Falling back to forever_ for 14 is therefore done when the settings are
    // read.
    EXPECT_EQ(audioRetention(14), std::nullopt);
    EXPECT_EQ(audioRetention(0), AudioRetention::forever_);
    EXPECT_EQ(audioRetention(90), AudioRetention::quarter);
    EXPECT_EQ(standardAudioRetention, AudioRetention::forever_);
    Texts labels;
    std::vector<std::optional<std::int64_t>> kept;
    // Both lists are compared in order, so this also fixes the order of allAudioRetentions, from
    // shortest to longest. forever_ has no day count at all; days() gives nullopt, not 0.
    for (const auto retention : allAudioRetentions) {
        labels.emplace_back(label(retention));
        kept.push_back(days(retention));
    }
    EXPECT_EQ(labels, (Texts{"7 days", "30 days", "90 days", "Forever"}));
    EXPECT_EQ(kept, (std::vector<std::optional<std::int64_t>>{7, 30, 90, std::nullopt}));
}

TEST(AudioRetention, IsStoredAsAJsonIntegerThatReadsBack) {
    platform::testing::TemporaryFolder folder("orvo-retention");
    {
        // The block ends the life of these settings before the file is read, so the value has to
        // be on disk by then at the latest, whether it is written on the change or on destruction.
        FileSettings settings(folder / "Orvo.json");
        saveAudioRetention(AudioRetention::quarter, settings);
    }
    // The digits must follow the colon directly. A value stored as quoted text would not match,
    // and the reading side would take such text for forever_.
    EXPECT_NE(folder.read("Orvo.json").find("\"OrvoKeepAudioDays\": 90"), std::string::npos)
        << folder.read("Orvo.json");
    // A second object on the same path, so the value can come only from the file and not from what
    // the first object held in memory.
    FileSettings reread(folder / "Orvo.json");
    EXPECT_EQ(savedAudioRetention(reread), AudioRetention::quarter);
}

TEST(AppModelHousekeeping, AShorterRetentionIsToldOnceAndRemovesNothingAtOnce) {
    AppModelTesting rig;
    MemorySettings settings;
    std::vector<std::int64_t> cleanUps;
    // Installed just to record calls. The list has to stay empty to the end of the test, which
    // shows that changing the retention does not itself start a clean-up.
    hooksOf(*rig).cleanUpAudio = [&](std::int64_t keep) {
        cleanUps.push_back(keep);
        return AudioCleanUp{};
    };
    Staging::set(housekeepingOf(*rig).audioRetention,
                 savedAudioRetention(settings));  // applied before the callback
    // Installed after the starting value is staged, so loading a saved retention cannot write it
    // back. The empty key list right below checks this: a user who never chose a retention gets no
    // entry in the settings.
    hooksOf(*rig).onAudioRetentionChange = [&](AudioRetention retention) {
        saveAudioRetention(retention, settings);
    };
    EXPECT_TRUE(settings.keys().empty());

    ChangeCounter<AppModel> counter(*rig);
    Staging::set(housekeepingOf(*rig).audioRetention, AudioRetention::week);
    // Setting the same value again must be silent. The first set announces and stores 7, the
    // second adds nothing, so the count below stays at 1.
    Staging::set(housekeepingOf(*rig).audioRetention, AudioRetention::week);
    EXPECT_EQ(settings.integer(audioRetentionDefaultsKey), 7);
    EXPECT_EQ(counter.of(AppModelHousekeepingTopic::audioRetention), 1u);
    EXPECT_TRUE(cleanUps.empty());
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
}

// Each case follows one request through the model: the retention gives the days, the hook receives
// them, and its result or exception decides the toast and the analytics. With forever_ there is no
// day count to use, so the request falls back to 30 days.
TEST(AppModelHousekeeping, TheAudioCleanUpAsksForTheRetentionsDaysAndToastsItsOutcome) {
    struct Case {
        AudioRetention retention;
        std::optional<AudioCleanUp> cleaned;  // none: it throws
        std::int64_t asked;
        std::string toast;
        Texts sent;
    };
    // The first number of AudioCleanUp counts meetings whose audio was deleted, the second those
    // that kept it for want of a transcript. {2, 3} puts both parts into one toast, {0, 1} leaves
    // out the deleted part and names the age limit instead, and {0, 0} says that nothing was old
    // enough. One meeting takes the singular.
    const Case cases[] = {
        {AudioRetention::forever_, AudioCleanUp{}, 30, "No audio older than 30 days", {}},
        {AudioRetention::week, AudioCleanUp{}, 7, "No audio older than 7 days", {}},
        {AudioRetention::quarter,
         AudioCleanUp{1, 0},
         90,
         "Audio deleted from 1 meeting \u00b7 transcripts kept",
         {}},
        {AudioRetention::month,
         AudioCleanUp{3, 0},
         30,
         "Audio deleted from 3 meetings \u00b7 transcripts kept",
         {}},
        // Old audio that is all a meeting has stays, and is told so.
        {AudioRetention::month,
         AudioCleanUp{0, 1},
         30,
         "Audio older than 30 days is kept for 1 meeting without a transcript",
         {}},
        {AudioRetention::week,
         AudioCleanUp{2, 3},
         7,
         "Audio deleted from 2 meetings \u00b7 transcripts kept \u00b7 3 meetings without a "
         "transcript keep their audio",
         {}},
        {AudioRetention::forever_,
         std::nullopt,
         30,
         "Couldn\u2019t clean up audio",
         {settingsFailure}},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        Staging::set(housekeepingOf(*rig).audioRetention, c.retention);
        EXPECT_EQ(housekeepingOf(*rig).cleanUpDays(), c.asked);
        std::vector<std::int64_t> asked;
        hooksOf(*rig).cleanUpAudio = [&](std::int64_t keep) -> AudioCleanUp {
            asked.push_back(keep);
            // The message holds a path in a home folder on purpose: the loop over the log records
            // below looks for it, since neither the log nor the toast may repeat it.
            if (!c.cleaned) throw std::runtime_error("/home/ann/.local/share/Orvo/Audio: busy");
            return *c.cleaned;
        };
        platform::testing::LogCapture log;
        housekeepingOf(*rig).cleanUpAudioNow();
        // Comparing the whole list checks two things at once: the days passed on, and that the
        // hook ran exactly once, also when it threw.
        EXPECT_EQ(asked, std::vector<std::int64_t>{c.asked}) << c.toast;
        EXPECT_EQ(toastsOf(*rig).toast(), c.toast);
        // None of these toasts offers an undo, whether audio was deleted or not.
        EXPECT_EQ(toastsOf(*rig).toastUndo(), nullptr) << c.toast;
        EXPECT_EQ(rig.analytics->texts(), c.sent) << c.toast;
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.message.find("/home/ann"), std::string::npos) << record.message;
        }
    }

    // Without a clean-up hook the action does nothing visible: there is no toast, not even the one
    // for failure.
    AppModelTesting idle;
    housekeepingOf(*idle).cleanUpAudioNow();
    EXPECT_EQ(toastsOf(*idle).toast(), std::nullopt);
}

// Freeing nothing still counts as success and refreshes the device once. Only an exception skips
// the refresh, and it sends the settings failure to analytics instead.
TEST(AppModelHousekeeping, TheModelCleanUpToastsWhatItFreedAndRefreshesTheDeviceUnlessItFailed) {
    struct Case {
        std::optional<std::int64_t> freed;  // none: it throws
        std::string toast;
        std::size_t refreshes;
        Texts sent;
    };
    // Sizes are told in decimal units: 1'500'000'000 bytes divided by 1000 three times is 1.5 GB.
    // Division by 1024 would have given about 1.4.
    const Case cases[] = {
        {0, "Nothing to clean up", 1, {}},
        {1'500'000'000, "Freed 1.5 GB of unused models", 1, {}},
        {std::nullopt, "Couldn\u2019t clean up models", 0, {settingsFailure}},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        hooksOf(*rig).cleanUpModels = [&]() -> std::int64_t {
            if (!c.freed) throw std::runtime_error("permission denied");
            return *c.freed;
        };
        housekeepingOf(*rig).cleanUpModelsNow();
        EXPECT_EQ(toastsOf(*rig).toast(), c.toast);
        EXPECT_EQ(rig.device->refreshCount, c.refreshes) << c.toast;
        EXPECT_EQ(rig.analytics->texts(), c.sent) << c.toast;
    }

    // With no hook installed the action must stop before the refresh too, so the refresh count
    // stays 0 as well as the toast staying empty.
    AppModelTesting idle;
    housekeepingOf(*idle).cleanUpModelsNow();
    EXPECT_EQ(toastsOf(*idle).toast(), std::nullopt);
    EXPECT_EQ(idle.device->refreshCount, 0u);
}

TEST(AppModelHousekeeping, SampleMeetingsLoadIntoAnEmptyLibraryOnlyWithALoader) {
    AppModelTesting rig;
    EXPECT_FALSE(housekeepingOf(*rig).canLoadSampleMeetings());  // no loader
    housekeepingOf(*rig).importSampleMeetings();
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);

    // The hook captures this by reference, so one installed loader first fails and then succeeds,
    // and the second call shows that a failed import can be tried again.
    bool fails = true;
    hooksOf(*rig).loadSampleMeetings = [&] {
        if (fails) throw std::runtime_error("no demo data");
        // The loader itself puts the meeting into the store. That is what makes
        // canLoadSampleMeetings false at the end, though the loader is still installed.
        rig.store->addMeeting(libraryMeeting("m1"));
    };
    EXPECT_TRUE(housekeepingOf(*rig).canLoadSampleMeetings());
    // Staged as true so that both outcomes can be seen: a failed import must leave the home screen
    // marked empty, a successful one must clear the mark.
    Staging::set(navigationOf(*rig).homeEmpty, true);
    housekeepingOf(*rig).importSampleMeetings();
    EXPECT_EQ(toastsOf(*rig).toast(), "Couldn\u2019t load the sample meetings");
    EXPECT_TRUE(navigationOf(*rig).homeEmpty.get());
    EXPECT_EQ(rig.analytics->texts(), Texts{settingsFailure});

    fails = false;
    housekeepingOf(*rig).importSampleMeetings();
    EXPECT_EQ(toastsOf(*rig).toast(), "Sample meetings loaded");
    EXPECT_FALSE(navigationOf(*rig).homeEmpty.get());
    EXPECT_FALSE(housekeepingOf(*rig).canLoadSampleMeetings());  // one meeting now
}

// A choice passes through two checks. It must be "auto" or an offered region marked available, and
// it must differ from the current preference. A choice failing the first is logged, one failing
// the second is dropped silently.
TEST(AppModelRegions, OnlyAutoOrAnAvailableRegionIsChosenAndThePreferredOneCallsNothing) {
    AppModelTesting rig;
    // Each region is an id, a shown name and whether it is available. "us" is listed but
    // unavailable, which lets the steps tell a refused region from an unknown one.
    Staging::set(serviceOf(*rig).serverRegions,
                 {{"eu", "Europe", true}, {"us", "United States", false}});
    Texts told;
    hooksOf(*rig).onServerPreferenceChange = [&](const std::string& id) { told.push_back(id); };
    ChangeCounter<AppModel> counter(*rig);
    platform::testing::LogCapture log;

    struct Step {
        const char* choice;
        std::string preference;
        // The whole list told so far, not just this step's call, because told is not cleared
        // between steps. A step with no call repeats the list of the step before.
        Texts told;
    };
    const Step steps[] = {
        {"auto", "auto", {}},  // the preferred one
        {"eu", "eu", {"eu"}},
        {"eu", "eu", {"eu"}},
        {"us", "eu", {"eu"}},      // offered, not available
        {"asia-1", "eu", {"eu"}},  // not offered
        {"", "eu", {"eu"}},        // not a region
        {"auto", "auto", {"eu", "auto"}},
    };
    for (const auto& step : steps) {
        serviceOf(*rig).chooseServer(step.choice);
        EXPECT_EQ(serviceOf(*rig).serverPreference.get(), step.preference) << step.choice;
        EXPECT_EQ(told, step.told) << step.choice;
    }
    // Of the seven steps just two change the preference: "auto" to "eu", and back to "auto" at the
    // end.
    EXPECT_EQ(counter.of(AppModelServiceTopic::serverPreference), 2u);
    // One record each for "us", "asia-1" and the empty id. Choosing the current preference again,
    // as the first and third steps do, logs nothing.
    EXPECT_EQ(log.messages("orvoapp.linux", "settings").size(), 3u);
}

TEST(AppModelSignIn, TheSheetOpensWithItsTriggerOnlyWhileSignedOut) {
    AppModelTesting rig;
    ChangeCounter<AppModel> counter(*rig);
    serviceOf(*rig).signIn(Event::SignInTrigger::settings);
    EXPECT_EQ(serviceOf(*rig).signInTrigger.get(), Event::SignInTrigger::settings);
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::of(SheetKind::Kind::signIn));
    serviceOf(*rig).signIn(Event::SignInTrigger::gate);  // already open: only the trigger
    EXPECT_EQ(serviceOf(*rig).signInTrigger.get(), Event::SignInTrigger::gate);
    EXPECT_EQ(counter.of(AppModelNavigationTopic::sheet), 1u);

    // The sheet is closed by hand and the account signed in before the counter is reset, so the
    // zero total below speaks of the last signIn call alone.
    Staging::set(navigationOf(*rig).sheet, std::nullopt);
    rig.account->setAccountState(AccountState::signedIn("Ann", "me@example.com"));
    counter.reset();
    serviceOf(*rig).signIn(Event::SignInTrigger::onboarding);
    // Still the trigger of the earlier call. While signed in the request is dropped before it
    // stores anything, so onboarding does not replace gate.
    EXPECT_EQ(serviceOf(*rig).signInTrigger.get(), Event::SignInTrigger::gate);
    EXPECT_EQ(navigationOf(*rig).sheet.get(), std::nullopt);
    EXPECT_EQ(counter.total(), 0u);
}

TEST(AppModelSignIn, APasswordSignInClosesTheSheetOnlyOnceSignedInAndNeverRunsTwiceAtOnce) {
    AppModelTesting rig;
    serviceOf(*rig).signIn(Event::SignInTrigger::aiPrompt);
    // The refused password leaves the sheet open for another try. The failure is reported twice,
    // once as a failed sign-in with its trigger and once as an error shown on the sign-in surface.
    rig.executor.runUntilDone(
        serviceOf(*rig).signInNow("me@example.com", "wrong", Event::SignInTrigger::aiPrompt));
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::of(SheetKind::Kind::signIn));
    EXPECT_EQ(rig.analytics->texts(), (Texts{"sign_in_failed(reason=unknown trigger=ai_prompt)",
                                             "error_shown(code=unknown surface=sign_in)"}));

    // A delay keeps the first attempt pending while the second one is made. The state is already
    // signingIn right after the call, before the executor runs, so the second attempt can see it.
    rig.account->signInSeconds = 5;
    auto first = serviceOf(*rig).signInNow("me@example.com", "correct horse",
                                           Event::SignInTrigger::aiPrompt);
    EXPECT_EQ(rig.account->state(), AccountState::signingIn());
    rig.executor.runUntilDone(
        serviceOf(*rig).signInNow("me@example.com", "correct horse", Event::SignInTrigger::gate));
    // The two entries are the wrong password and the first slow attempt. The overlapping attempt
    // finished without reaching the account.
    EXPECT_EQ(rig.account->signInCalls, (Texts{"me@example.com", "me@example.com"}));
    rig.executor.runUntilDone(std::move(first));
    EXPECT_TRUE(rig.account->isSignedIn());
    EXPECT_EQ(navigationOf(*rig).sheet.get(), std::nullopt);
    const auto texts = rig.analytics->texts();
    // The completed event carries the trigger of the attempt that signed in, ai_prompt, and not
    // the gate of the one refused meanwhile.
    EXPECT_EQ(texts.back(), "sign_in_completed(trigger=ai_prompt)");
    EXPECT_EQ(texts.size(), 3u);  // the refused second attempt reported nothing
    // The password must not show up in any analytics text, so a word from it is searched for in
    // each of them.
    for (const auto& text : texts) EXPECT_EQ(text.find("horse"), std::string::npos) << text;

    // Signed in already: it still asks the account, and closes nothing else.
    navigationOf(*rig).openSettings(SettingsTab::general);
    rig.account->signInSeconds = 0;
    rig.executor.runUntilDone(serviceOf(*rig).signInNow("me@example.com", "correct horse",
                                                        Event::SignInTrigger::settings));
    EXPECT_EQ(rig.account->signInCalls.size(), 3u);
    EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::settings);
}

TEST(AppModelSignIn, APasswordSignInOutlivingTheModelTouchesNothing) {
    AppModelTesting rig;
    rig.account->signInSeconds = 5;
    auto attempt =
        serviceOf(*rig).signInNow("me@example.com", "correct horse", Event::SignInTrigger::gate);
    // The attempt is still pending here, yet the model must be gone. It follows that a waiting
    // sign-in may not own the model, and has to check that the model still exists when it resumes.
    ASSERT_TRUE(rig.release().expired());
    rig.executor.runUntilDone(std::move(attempt));
    // The account outlives the model and still completes the sign-in. What falls away is the
    // model's part, such as the completed event.
    EXPECT_TRUE(rig.account->isSignedIn());
    EXPECT_TRUE(rig.analytics->events().empty());
}

TEST(AppModelAccountWatch, LosingARequiredAccountLeavesSettingsAndNothingElseDoes) {
    const auto signedIn = [](const char* name) {
        return AccountState::signedIn(name, "me@example.com");
    };
    struct Case {
        const char* what;
        bool requiresAccount;
        AccountState from;
        AccountState to;
        bool leaves;
    };
    // Leaving needs three things together: an account is required, the earlier state was signed
    // in, and the new one is not. A changed name stays signed in, and going from signing in to
    // signed out loses nothing, so both keep the settings open.
    const Case cases[] = {
        {"signed out, account required", true, signedIn("Ann"), AccountState::signedOut(), true},
        {"lost to unknown", true, signedIn("Ann"), AccountState::unknown(), true},
        {"signing in again", true, signedIn("Ann"), AccountState::signingIn(), true},
        {"signed out, no account required", false, signedIn("Ann"), AccountState::signedOut(),
         false},
        {"another signed-in state", true, signedIn("Ann"), signedIn("Ann B."), false},
        {"from signing in", true, AccountState::signingIn(), AccountState::signedOut(), false},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        Staging::set(serviceOf(*rig).requiresAccount, c.requiresAccount);
        rig.account->setAccountState(c.from);
        // Without this run the watch might first look after the state has changed. It would then
        // have no signed-in state to compare with, and the loss would go unnoticed.
        rig.executor.runQueued();  // the watch sees the state it starts from
        navigationOf(*rig).openSettings(SettingsTab::general);
        rig.account->setAccountState(c.to);
        // The watch acts through the executor, so the screen changes only when the queue runs, not
        // inside the call that sets the state.
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::settings)
            << c.what << ": not at once";
        rig.executor.runQueued();
        EXPECT_EQ(navigationOf(*rig).screen.get().kind,
                  c.leaves ? Screen::Kind::home : Screen::Kind::settings)
            << c.what;
    }
}

TEST(AppModelAccountWatch, WatchesFromConstructionOnAndEndsWithTheModel) {
    AppModelTesting rig;
    Staging::set(serviceOf(*rig).requiresAccount, true);
    // Twice: the loop watches on after it acted.
    for (int round = 0; round < 2; ++round) {
        rig.executor.runUntilDone(rig.account->signIn("me@example.com", "correct horse"));
        // Lets the watch take in the signed-in state before the sign-out follows; the loss is seen
        // as a step from one to the other.
        rig.executor.runQueued();
        navigationOf(*rig).openSettings(std::nullopt);
        rig.executor.runUntilDone(rig.account->signOut());
        rig.executor.runQueued();
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::home) << round;
    }

    ASSERT_TRUE(rig.release().expired());
    rig.account->setAccountState(AccountState::signedIn("Ann", "me@example.com"));
    // Zero jobs run means that the state change queued nothing: the watch ended with the model and
    // does not wait on in the account.
    EXPECT_EQ(rig.executor.runQueued(), 0u);
}
