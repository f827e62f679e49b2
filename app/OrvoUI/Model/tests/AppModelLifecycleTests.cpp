// Starting a recording by the speech models' state, the start that waits for
// them, and finishing a recording into its stored meeting, over the kit's
// scripted session and store.

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummariesTopic.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/SummaryTemplate.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <gtest/gtest.h>

#include <QObject>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using Texts = std::vector<std::string>;
using Trigger = RecordingTrigger;

namespace {

// Drives a real app model against a scripted session, store, executor and analytics, and checks
// how a recording begins, waits for the speech models and ends. A test stages state in the rig,
// calls an area such as `recordingOf(*rig)`, then drains the queue or advances the timers, since
// many effects arrive on a later turn. What happened is read back from the session's command list,
// the event texts, the screen, the toast and the store's calls. Tests of the end of a recording
// build on `Recording`, which holds the session's finish so that the state between the stop and
// the completion can be looked at. The text below is the message a waiting start is expected to
// carry.
const std::string loading = "Loading speech models\u2026";

// The events' names in order, without their properties.
Texts eventNames(const AppModelTesting& rig) {
    Texts names;
    // Cuts each text at its first parenthesis: "onboarding_step_completed(step=ready)" becomes
    // "onboarding_step_completed". A text without one stays whole, because find then returns npos
    // and substr takes everything.
    for (const auto& text : rig.analytics->texts()) names.push_back(text.substr(0, text.find('(')));
    return names;
}

// Looks at the newest event alone, by plain substring. With no events at all it answers false, so
// an event that was not sent fails the expectation instead of reading back() of an empty list.
bool lastEventHas(const AppModelTesting& rig, const std::string& property) {
    const auto texts = rig.analytics->texts();
    return !texts.empty() && texts.back().find(property) != std::string::npos;
}

// Stores a meeting with nothing but an id and a template set; the other fields keep their
// defaults. The tests compare later `setTemplate` calls with the template given here.
void addMeeting(AppModelTesting& rig, const std::string& id, const std::string& templateName) {
    Meeting meeting;
    meeting.id = id;
    meeting.template_ = templateName;
    rig.store->addMeeting(meeting, {});
}

std::vector<SummaryTemplate> templates(std::initializer_list<const char*> names) {
    std::vector<SummaryTemplate> list;
    for (const char* name : names) list.push_back(SummaryTemplate{.name = name});
    return list;
}

Screen screenOf(Screen::Kind kind) {
    return Screen{kind};
}

TEST(AppModelLifecycle, AStartFollowsTheSpeechModelsState) {
    struct Case {
        const char* name;
        SpeechModelState speech;
        bool fromOnboarding;
        // The calls the first press alone should lead to. Rows with "start" are checked against
        // two of them, because the second press reaches the session too.
        Texts calls;
        Screen::Kind screen;
        // Empty where the recording begins at once. In the waiting rows it names the shortcut, the
        // first press's trigger, although the second press comes with another one.
        std::optional<PendingStart> pending;
        std::optional<std::string> blocked;
        std::optional<std::string> toast;
    };
    const std::vector<Case> cases = {
        {"ready", SpeechModelState::ready(), false, {"start"}, Screen::Kind::live, {}, {}, {}},
        {"ready, from onboarding",
         SpeechModelState::ready(),
         true,
         {"start"},
         Screen::Kind::live,
         {},
         {},
         {}},
        {"not loaded",
         SpeechModelState::notLoaded(),
         false,
         {"loadSpeechModels"},
         Screen::Kind::home,
         PendingStart{Trigger::shortcut, loading},
         {},
         {}},
        {"preparing, from onboarding",
         SpeechModelState::preparing(),
         true,
         {"loadSpeechModels"},
         Screen::Kind::home,
         PendingStart{Trigger::shortcut, loading},
         {},
         {}},
        // The recording keeps its audio alone; nothing is refused.
        {"unavailable, from onboarding",
         SpeechModelState::unavailable("The speech model files are missing."),
         true,
         {"start"},
         Screen::Kind::live,
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting::Options options;
        // A waiting start is expected on the home screen from either place, so the row that begins
        // in onboarding also proves that waiting leaves the onboarding.
        options.screen = screenOf(c.fromOnboarding ? Screen::Kind::onboarding : Screen::Kind::home);
        AppModelTesting rig(options);
        // The state has to be in place before the first press, because that press decides between
        // starting and waiting.
        rig.live->setSpeechModels(c.speech);
        recordingOf(*rig).startRecording(Trigger::shortcut);
        // A second press changes nothing, whatever the first one did.
        recordingOf(*rig).startRecording(Trigger::overlay);
        // Lets whatever the two presses queued take effect before anything is read; otherwise a
        // late second start or a late toast would go unseen.
        rig.executor.runQueued();
        std::vector<std::string> calls = rig.live->commandCalls;
        // Splits the rows by outcome. A running recording gets a second "start" but still one
        // event, with the first trigger. A waiting one shows a single load request for two presses
        // and no event yet, since the event belongs to a recording that has really begun.
        if (c.calls == Texts{"start"}) {
            // The second press only shows the running recording.
            EXPECT_EQ(calls, (Texts{"start", "start"}));
            EXPECT_EQ(eventNames(rig), Texts{"recording_started"});
            EXPECT_NE(rig.analytics->texts().front().find("trigger=shortcut"), std::string::npos);
        } else {
            EXPECT_EQ(calls, c.calls);
            EXPECT_EQ(eventNames(rig), Texts{});
        }
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, c.screen);
        EXPECT_EQ(recordingOf(*rig).pendingStart.get(), c.pending);
        EXPECT_EQ(recordingOf(*rig).startBlockedReason.get(), c.blocked);
        EXPECT_EQ(toastsOf(*rig).toast(), c.toast);
    }
}

TEST(AppModelLifecycle, APendingStartBeginsOnceWithTheFirstTrigger) {
    // The ways a wait can end: through the session's change signal, through the signal and the
    // timer falling due together, or through the timer with no signal at all.
    enum class Way { watch, watchAndPollOnOneTurn, poll };
    struct Case {
        const char* name;
        Way way;
    };
    for (const Case& c : {Case{"the models' change", Way::watch},
                          Case{"the change and the poll on one turn", Way::watchAndPollOnOneTurn},
                          Case{"the poll alone", Way::poll}}) {
        SCOPED_TRACE(c.name);
        AppModelTesting rig;
        // Sample data that enforces readiness waits like a real library;
        // letting go of the enforcement changes nothing the watch sees.
        rig.store->sampleStore = true;
        // Without enforcement, sample data starts whatever the models' state, and there would be
        // no wait to test.
        Staging::set(recordingOf(*rig).enforcesModelReadiness, true);
        rig.live->setSpeechModels(SpeechModelState::notLoaded());
        recordingOf(*rig).startRecording(Trigger::calendar);
        // The state must move on to preparing before the first poll falls due. A poll that finds
        // models nobody is loading begins the recording, which would end the wait before the ways
        // below are tried.
        rig.live->setSpeechModels(SpeechModelState::preparing());
        rig.executor.runQueued();
        rig.executor.advance(AppModelRecording::pendingStartPollSeconds);
        // One change and one poll have now passed with the models still preparing, and neither may
        // end the wait. It is an ASSERT because the rest means nothing without a pending start.
        ASSERT_TRUE(recordingOf(*rig).pendingStart.get());
        switch (c.way) {
            case Way::watch:
                rig.live->setSpeechModels(SpeechModelState::ready());
                rig.executor.runQueued();
                break;
            // The queue is not drained between the change and the advance, so the watch and the
            // poll both come due inside one call. Whichever runs second must find the wait already
            // over.
            case Way::watchAndPollOnOneTurn:
                rig.live->setSpeechModels(SpeechModelState::ready());
                rig.executor.advance(AppModelRecording::pendingStartPollSeconds);
                break;
            case Way::poll:
                // Dropping the enforcement makes the start possible without any change in the
                // session. Draining the queue therefore leaves the start pending, and it takes the
                // next poll to notice.
                Staging::set(recordingOf(*rig).enforcesModelReadiness, false);
                rig.executor.runQueued();
                EXPECT_TRUE(recordingOf(*rig).pendingStart.get());
                rig.executor.advance(AppModelRecording::pendingStartPollSeconds);
                break;
        }
        EXPECT_FALSE(recordingOf(*rig).pendingStart.get());
        // The exact list is the check for a single start: if the watch and the poll both acted,
        // there would be a second "start" at the end.
        EXPECT_EQ(rig.live->commandCalls, (Texts{"loadSpeechModels", "start"}));
        EXPECT_EQ(eventNames(rig), Texts{"recording_started"});
        // The trigger has to survive the wait: the event names the calendar press that asked, not
        // the watch or the poll that finally began the recording.
        EXPECT_TRUE(lastEventHas(rig, "trigger=calendar"));
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::live);
        // The poll is gone.
        rig.executor.runQueued();
        EXPECT_EQ(rig.executor.timerCount(), 0u);
    }
}

TEST(AppModelLifecycle, APendingStartRecordsAudioWhenTheModelsFailAndEndsWhenCancelled) {
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "models unavailable");
        AppModelTesting rig;
        // A fresh rig's models are not ready, so this press asks for them and leaves a pending
        // start behind, with its poll timer running.
        recordingOf(*rig).startRecording(Trigger::manual);
        ASSERT_EQ(rig.executor.timerCount(), 1u);  // the poll
        if (cancelled) {
            recordingOf(*rig).cancelPendingStart();
        } else {
            // Models that cannot be had end the wait by starting, not by refusing: the recording
            // goes ahead with its audio.
            rig.live->setSpeechModels(SpeechModelState::unavailable("No room for the models."));
        }
        rig.executor.runQueued();
        EXPECT_FALSE(recordingOf(*rig).pendingStart.get());
        EXPECT_EQ(recordingOf(*rig).startBlockedReason.get(), std::nullopt);
        EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt) << "nothing was refused";
        const Texts expected =
            cancelled ? Texts{"loadSpeechModels"} : Texts{"loadSpeechModels", "start"};
        // Cancelling leaves the load request as the last call. The other case adds exactly one
        // "start".
        EXPECT_EQ(rig.live->commandCalls, expected);
        EXPECT_EQ(navigationOf(*rig).screen.get().kind,
                  cancelled ? Screen::Kind::home : Screen::Kind::live);
        // The poll is gone; models ready later start nothing more.
        rig.live->setSpeechModels(SpeechModelState::ready());
        // Three poll intervals give a leftover timer ample time to fire, and the change to ready
        // gives a leftover watch its chance. The count stays at 1 after a cancel and at 2 after a
        // start.
        rig.executor.advance(AppModelRecording::pendingStartPollSeconds * 3);
        EXPECT_EQ(rig.live->commandCalls.size(), cancelled ? 1u : 2u);
    }
}

// Models that stop loading while a start waits for them (a shortage of
// memory frees them), or that nothing loads: the start happens, with its
// first trigger, and nothing is refused; the recording loads its own.
TEST(AppModelLifecycle, APendingStartBeginsOnceNothingLoadsTheModelsForIt) {
    for (bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "freed while loading" : "never loading");
        AppModelTesting rig;
        recordingOf(*rig).startRecording(Trigger::shortcut);
        if (freed) {
            // Passing through preparing first makes the later fall back to not loaded a real
            // change. It also shows that a poll during loading keeps waiting.
            rig.live->setSpeechModels(SpeechModelState::preparing());
            rig.executor.runQueued();
            rig.executor.advance(AppModelRecording::pendingStartPollSeconds);
            ASSERT_TRUE(recordingOf(*rig).pendingStart.get());
            rig.live->setSpeechModels(SpeechModelState::notLoaded());
            // Draining the queue is enough here: the watch ends the wait on the change itself,
            // with no poll interval having to pass.
            rig.executor.runQueued();
        } else {
            // The models' state does not move at all in this case, so there is no change for the
            // watch. The first poll sees that nothing is loading and begins the recording.
            rig.executor.advance(AppModelRecording::pendingStartPollSeconds);
        }
        EXPECT_FALSE(recordingOf(*rig).pendingStart.get());
        EXPECT_EQ(rig.live->commandCalls, (Texts{"loadSpeechModels", "start"}));
        EXPECT_EQ(eventNames(rig), Texts{"recording_started"});
        EXPECT_TRUE(lastEventHas(rig, "trigger=shortcut"));
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::live);
        EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
        EXPECT_EQ(recordingOf(*rig).startBlockedReason.get(), std::nullopt);
        // The poll is gone.
        rig.executor.advance(AppModelRecording::pendingStartPollSeconds * 2);
        EXPECT_EQ(rig.live->commandCalls.size(), 2u);
    }
}

// Models whose files turn out missing as the start asks for them: the
// recording starts in the same turn, keeping the audio alone, and the
// window goes from the onboarding straight to the live screen.
TEST(AppModelLifecycle, AStartWhoseModelsTurnOutMissingBeginsAtOnce) {
    AppModelTesting rig;
    // Done before the listener is connected, so that `shown` holds just the moves the start itself
    // causes.
    navigationOf(*rig).go(screenOf(Screen::Kind::onboarding));
    // The session takes this state as soon as it is asked to load, so the answer is there before
    // `startRecording` returns.
    rig.live->modelsOnLoad = SpeechModelState::unavailable("Speech models not installed");
    std::vector<Screen::Kind> shown;
    // Collects each screen the window passes through, not just the last. A detour over home, as a
    // waiting start makes, would show as an extra entry before live.
    connectChanged(*rig.model, [&](AppModelTopic topic) {
        if (topic == AppModelNavigationTopic::screen)
            shown.push_back(navigationOf(*rig).screen.get().kind);
    });
    recordingOf(*rig).startRecording(Trigger::shortcut);
    // The queue is deliberately not drained before these checks: the load request, the failure and
    // the start must all lie within the one call.
    EXPECT_EQ(rig.live->commandCalls, (Texts{"loadSpeechModels", "start"}));
    EXPECT_FALSE(recordingOf(*rig).pendingStart.get());
    EXPECT_EQ(shown, std::vector<Screen::Kind>{Screen::Kind::live});
    // With the wait over before the call returned, no poll timer may be left running.
    EXPECT_EQ(rig.executor.timerCount(), 0u);
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    EXPECT_EQ(eventNames(rig), Texts{"recording_started"});
}

TEST(AppModelLifecycle, AStartThatCannotHappenOrARecordingThatEndsBySelfIsToldInAToast) {
    const std::string reason = "Orvo can't record: no sound server answers.";
    AppModelTesting rig;
    rig.live->setSpeechModels(SpeechModelState::ready());
    // The session turns down each start with this reason until it is reset below. The model then
    // has to report the refusal, as the session just stays idle.
    rig.live->refusedStart = reason;
    recordingOf(*rig).startRecording(Trigger::shortcut);
    EXPECT_EQ(rig.live->state(), LiveState::idle);
    // The toast is looked for after the queue has run, because the failure reaches the user
    // through the session's change and not through the call's return.
    rig.executor.runQueued();
    EXPECT_EQ(toastsOf(*rig).toast(), reason);
    EXPECT_EQ(toastsOf(*rig).toastKind(), ToastKind::failure);

    // The same reason again is told again.
    toastsOf(*rig).dismissToast(false);
    rig.executor.runQueued();
    ASSERT_EQ(toastsOf(*rig).toast(), std::nullopt);
    recordingOf(*rig).startRecording(Trigger::manual);
    rig.executor.runQueued();
    EXPECT_EQ(toastsOf(*rig).toast(), reason);

    // A recording that stops on a failure no banner shows.
    toastsOf(*rig).dismissToast(false);
    // From here the session accepts starts. The successful one must also leave no toast behind
    // from the refusals before it.
    rig.live->refusedStart.reset();
    recordingOf(*rig).startRecording(Trigger::manual);
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->state(), LiveState::recording);
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    rig.live->setFailure("The microphone could not start: it is gone.");
    rig.executor.runQueued();
    EXPECT_EQ(toastsOf(*rig).toast(), "The microphone could not start: it is gone.");
}

TEST(AppModelLifecycle, APendingStartEndsSilentlyWithTheModel) {
    AppModelTesting rig;
    recordingOf(*rig).startRecording(Trigger::manual);
    ASSERT_TRUE(recordingOf(*rig).pendingStart.get());
    // Neither the poll nor the watch keeps the model.
    const auto model = rig.release();
    EXPECT_TRUE(model.expired());
    // Both things that could end a wait now happen with the model gone: the models become ready
    // and two poll intervals pass. The load request from before must remain the only call.
    rig.live->setSpeechModels(SpeechModelState::ready());
    rig.executor.advance(AppModelRecording::pendingStartPollSeconds * 2);
    EXPECT_EQ(rig.executor.timerCount(), 0u);
    EXPECT_EQ(rig.live->commandCalls, Texts{"loadSpeechModels"});
}

TEST(AppModelLifecycle, AStartWhileActiveOnlyShowsTheRecording) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused, toggled" : "recording");
        AppModelTesting rig;
        rig.live->setSpeechModels(SpeechModelState::ready());
        recordingOf(*rig).startRecording(Trigger::manual);
        // One transcript line marks the running recording. Finding it still there afterwards shows
        // that the second start did not begin a new transcript.
        rig.live->addLine(TranscriptLine{.id = "l1"});
        if (paused) rig.live->pause();
        navigationOf(*rig).go(screenOf(Screen::Kind::meetings));
        Staging::set(navigationOf(*rig).sheet, SheetKind::of(SheetKind::Kind::palette));
        // A fresh recording raises the consent generation and the "live" revision. Taking both
        // beforehand lets the test prove that showing a running recording leaves them alone, so AI
        // consent given for it still holds.
        const auto generation = AppModelTesting::liveAIConsentGeneration(*rig);
        const auto revisions = AppModelTesting::aiAccessRevisions(*rig);
        rig.live->setSpeechModels(SpeechModelState::unavailable("gone"));  // not asked
        if (paused) {
            // A toggle on a paused recording brings up the live screen and leaves it paused. It
            // neither resumes nor stops it.
            recordingOf(*rig).toggleRecording(Trigger::shortcut);
        } else {
            recordingOf(*rig).startRecording(Trigger::shortcut);
        }
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::live);
        EXPECT_FALSE(navigationOf(*rig).sheet.get());
        // The state must be the one from before the press: paused stays paused, recording stays
        // recording.
        EXPECT_EQ(rig.live->state(), paused ? LiveState::paused : LiveState::recording);
        EXPECT_EQ(rig.live->lines().size(), 1u);
        EXPECT_EQ(AppModelTesting::liveAIConsentGeneration(*rig), generation);
        EXPECT_EQ(AppModelTesting::aiAccessRevisions(*rig), revisions);
        EXPECT_EQ(eventNames(rig), Texts{"recording_started"});
        EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    }
}

TEST(AppModelLifecycle, SampleDataStartsWhateverTheModelsUnlessReadinessIsEnforced) {
    struct Case {
        bool enforced;
        SpeechModelState speech;
        StartAvailability expected;
    };
    // Read the rows in pairs: not loaded makes a start wait only under enforcement, while
    // unavailable starts at once either way, because waiting for such models would lead nowhere.
    const std::vector<Case> cases = {
        {false, SpeechModelState::notLoaded(), StartAvailability::now()},
        {false, SpeechModelState::unavailable("none"), StartAvailability::now()},
        {true, SpeechModelState::notLoaded(), StartAvailability::whenReady(loading)},
        {true, SpeechModelState::unavailable("none"), StartAvailability::now()},
        {true, SpeechModelState::ready(), StartAvailability::now()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enforced ? "enforced, " : "") + c.speech.message);
        AppModelTesting rig;
        rig.store->sampleStore = true;
        EXPECT_TRUE(recordingOf(*rig).isSampleData());
        Staging::set(recordingOf(*rig).enforcesModelReadiness, c.enforced);
        rig.live->setSpeechModels(c.speech);
        EXPECT_EQ(recordingOf(*rig).startAvailability(), c.expected);
    }
    // A real library, with the enforcement left at its default: unavailable models do not hold
    // back the start here either.
    AppModelTesting rig;
    EXPECT_FALSE(recordingOf(*rig).isSampleData());
    rig.live->setSpeechModels(SpeechModelState::unavailable("none"));
    EXPECT_EQ(recordingOf(*rig).startAvailability(), StartAvailability::now());
}

TEST(AppModelLifecycle, BeginningFromIdleStartsAFreshRecordingBoundary) {
    AppModelTesting rig;
    rig.live->setSpeechModels(SpeechModelState::ready());
    // The staging from here on plants leftovers that a new recording must not inherit: an open
    // consent request, a half-moved consent slider, an open sheet and an old catch-up answer.
    Staging::set(aiAccessOf(*rig).aiAccessRequest,
                 AIAccessRequest{.target = {AIAccessTarget::NextRecording{}}});
    Staging::set(aiAccessOf(*rig).aiConsentProgress, 0.5);
    Staging::set(navigationOf(*rig).sheet, SheetKind::of(SheetKind::Kind::palette));
    // The last recording's catch-up answer.
    Staging::set(askOf(*rig).catchUp, CatchUpPrompt::miss);
    Staging::set(askOf(*rig).catchUpTurn, AskTurn{.id = 7, .question = "What did I miss?"});
    recordingOf(*rig).startRecording(Trigger::manual);
    // There is no draining of the queue before these checks, so the whole reset has to happen
    // inside `startRecording`.
    EXPECT_EQ(askOf(*rig).catchUp.get(), std::nullopt);
    EXPECT_EQ(askOf(*rig).catchUpTurn.get(), std::nullopt);
    // Generation and "live" revision both go to 1 with the first recording of a fresh rig. Consent
    // work begun before that can be told apart by the older number.
    EXPECT_EQ(AppModelTesting::liveAIConsentGeneration(*rig), 1);
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(*rig).at("live"), 1);
    EXPECT_FALSE(aiAccessOf(*rig).aiAccessRequest.get());
    EXPECT_EQ(aiAccessOf(*rig).aiConsentProgress.get(), 0.0);
    // The folder choice is set to unfiled, not left empty; it is empty again once the recording
    // has completed.
    EXPECT_EQ(libraryOf(*rig).recordingFolderChoice.get(), FolderScope::unfiled());
    EXPECT_FALSE(navigationOf(*rig).sheet.get());
    EXPECT_TRUE(recordingOf(*rig).isRecordingActive());
    EXPECT_TRUE(lastEventHas(rig, "trigger=manual"));
}

// A recording under way whose session has stored meeting m1.
struct Recording {
    AppModelTesting rig;

    // Stages the store, the models and the AI switch before the start, and gives the session its
    // meeting id after it. The queue is not drained, so work the start queued may still be waiting
    // when a test begins.
    explicit Recording(bool aiOn = false, const std::string& storedTemplate = "General") {
        rig.store->templateList = templates({"General", "Standup", "Interview"});
        addMeeting(rig, "m1", storedTemplate);
        rig.live->setSpeechModels(SpeechModelState::ready());
        rig.live->setAIEnabled(aiOn);
        recordingOf(*rig).startRecording(Trigger::manual);
        rig.live->setRecordedMeetingID("m1");
        // Keeps the session's finish open until `releaseFinish`, which gives the tests a stretch
        // of time in which the recording is finishing.
        rig.live->holdFinish = true;
        // Drops the fixture's own "start", so a test's expected list begins with its own first
        // command.
        rig.live->commandCalls.clear();
    }
    // Lets go of whatever is still held, one at a time until none is left, and then drains the
    // queue, so that no completion is still outstanding when the rig is destroyed.
    ~Recording() {
        while (rig.live->heldFinishes() > 0) rig.live->releaseFinish();
        while (rig.store->heldAICount() > 0) rig.store->finishAI();
        rig.executor.runQueued();
    }
};

TEST(AppModelLifecycle, AStopWhileFinishingDoesNothing) {
    Recording recording;
    AppModelTesting& rig = recording.rig;
    // Set before the stop, because the finishing time is taken from this clock when the finish
    // begins.
    rig.wallTime = 1'700'000'123;
    // Of the four calls, this one gives "stop" and "finish" and the toggle gives "start". The
    // second stop and `finishMeeting` add nothing, since a finish is already under way.
    recordingOf(*rig).stopRecording();
    recordingOf(*rig).stopRecording();
    recordingOf(*rig).toggleRecording(Trigger::shortcut);
    recordingOf(*rig).finishMeeting(false);
    // The toggle found the session paused and only showed it.
    EXPECT_EQ(rig.live->commandCalls, (Texts{"stop", "finish", "start"}));
    EXPECT_TRUE(isFinishingOf(*rig));
    EXPECT_EQ(recordingOf(*rig).finishingSince.get(), 1'700'000'123.0);
    rig.live->releaseFinish();
    rig.executor.runQueued();
    EXPECT_FALSE(isFinishingOf(*rig));
    EXPECT_FALSE(recordingOf(*rig).finishingSince.get());
    // The live watch saw the session go idle, and counted no second end.
    EXPECT_EQ(eventNames(rig), (Texts{"recording_started", "recording_stopped"}));
    EXPECT_TRUE(lastEventHas(rig, "reason=user"));
}

// A recording that stopped by itself (a full disk) finishes in the session;
// meanwhile the app shows it finishing and takes no Stop, and once it is
// idle the end counts as an error.
TEST(AppModelLifecycle, ARecordingEndingByItselfShowsFinishingUntilTheSessionIsIdle) {
    Recording recording;
    AppModelTesting& rig = recording.rig;
    rig.live->stopByItself();
    // The model did not ask for this stop and learns of it from the session's change, so the queue
    // must run before it shows the finishing state.
    rig.executor.runQueued();
    EXPECT_TRUE(isFinishingOf(*rig));
    recordingOf(*rig).stopRecording();
    EXPECT_TRUE(rig.live->commandCalls.empty()) << "no Stop while it finishes";

    rig.live->endedByItself();
    rig.executor.runQueued();
    EXPECT_FALSE(isFinishingOf(*rig));
    EXPECT_EQ(eventNames(rig), (Texts{"recording_started", "recording_stopped"}));
    // The reason is what tells the two endings apart: a stop through the model is counted with
    // "user", an end the session came to by itself with "error".
    EXPECT_TRUE(lastEventHas(rig, "reason=error"));
}

TEST(AppModelLifecycle, CompletionRunsItsStepsInOrder) {
    Recording recording(true);
    AppModelTesting& rig = recording.rig;
    // Needed, along with AI being on for the recording, for a summary to be requested; without it
    // the last step of the order would be absent.
    rig.store->setAIAllowed("m1", true);
    Staging::set(recordingOf(*rig).endOfMeetingTemplate, std::string("Interview"));
    Staging::set(aiAccessOf(*rig).aiAccessRequest,
                 AIAccessRequest{.target = {AIAccessTarget::Live{}}});
    Texts log;
    const auto modelLog = connectChanged(*rig.model, [&](AppModelTopic topic) {
        using T = AppModelTopic;
        // Logs just the listed topics, so other changes in the model do not disturb the expected
        // order. A step added to the completion shows up here only if its topic is listed.
        for (T logged : std::initializer_list<T>{
                 AppModelOwnTopic::isFinishing, AppModelAIAccessTopic::aiAccessRequest,
                 AppModelRecordingTopic::endOfMeetingTemplate,
                 AppModelLibraryTopic::recordingFolderChoice, AppModelNavigationTopic::screen,
                 AppModelSummariesTopic::summaryJobs}) {
            if (topic == logged) log.push_back(std::string(rawValue(topic)));
        }
    });
    // Writes to the same log as the model's listener, which is what makes the order between
    // session steps and model steps comparable.
    const auto liveLog =
        QObject::connect(rig.live.get(), &LiveSession::changed, [&](LiveSession::Topic topic) {
            if (topic == LiveSession::Topic::state) log.push_back("live.state");
            if (topic == LiveSession::Topic::aiEnabled) log.push_back("live.aiEnabled");
        });
    const auto generation = AppModelTesting::liveAIConsentGeneration(*rig);
    recordingOf(*rig).stopRecording();
    // Before the session's finish returns.
    EXPECT_EQ(AppModelTesting::liveAIConsentGeneration(*rig), generation + 1);
    // The start made the first revision and the stop the second, so consent tied to the recording
    // is already out of date while the session is still finishing.
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(*rig).at("live"), 2);
    EXPECT_EQ(eventNames(rig), (Texts{"recording_started", "recording_stopped"}));
    // The session stops first, then the model shows finishing, then the open consent request for
    // the live recording is closed. Nothing from the completion may appear yet.
    EXPECT_EQ(log, (Texts{"live.state", "isFinishing", "aiAccessRequest"}));
    log.clear();
    rig.live->releaseFinish();
    rig.executor.runQueued();
    // The listeners write to `log`, which is destroyed before `recording`. The fixture's
    // destructor still finishes held work, and a signal from that would otherwise reach a dead
    // object.
    QObject::disconnect(modelLog);
    QObject::disconnect(liveLog);
    // The session is idle before the finishing state ends, the choices made for this recording are
    // cleared before the screen moves, and the summary job comes last, when the meeting's detail
    // is already open.
    EXPECT_EQ(log, (Texts{"live.state", "isFinishing", "live.aiEnabled", "endOfMeetingTemplate",
                          "recordingFolderChoice", "screen", "summaryJobs"}));
    EXPECT_EQ(rig.device->refreshCount, 1u);
    EXPECT_EQ(rig.store->templateCalls, Texts{"setTemplate(m1, Interview)"});
    EXPECT_EQ(navigationOf(*rig).screen.get(), Screen::detail("m1", DetailTab::summary));
    EXPECT_EQ(rig.store->aiRequests, Texts{"summary m1 "});
    EXPECT_FALSE(libraryOf(*rig).recordingFolderChoice.get());
}

TEST(AppModelLifecycle, ACompletionWithoutAStoredMeetingOpensTheMeetingsList) {
    // An empty text stands for a session that reports no id; "gone" is an id for which the store
    // has no meeting. Both have to end the same way.
    for (const char* recorded : {"", "gone"}) {
        SCOPED_TRACE(recorded);
        Recording recording(true);
        AppModelTesting& rig = recording.rig;
        // AI is allowed and a template chosen so that both steps would run for a stored meeting.
        // Their absence below then comes from the meeting and not from the settings.
        rig.store->setAIAllowed("m1", true);
        Staging::set(recordingOf(*rig).endOfMeetingTemplate, std::string("Interview"));
        rig.live->setRecordedMeetingID(*recorded ? std::optional<std::string>(recorded)
                                                 : std::nullopt);
        recordingOf(*rig).stopRecording();
        rig.live->releaseFinish();
        rig.executor.runQueued();
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::meetings);
        EXPECT_EQ(rig.store->templateCalls, Texts{});
        EXPECT_EQ(rig.store->aiRequests, Texts{});
        EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
        // The choice is cleared even though it could not be applied, so it cannot carry over into
        // the next recording.
        EXPECT_FALSE(recordingOf(*rig).endOfMeetingTemplate.get());
    }
}

TEST(AppModelLifecycle, TheTemplateIsTheOneChosenOrSuggestedWhenTheFinishBegan) {
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        std::string stored;
        std::string title;
        // False means the session has no meeting id when the stop is called and gets one during
        // the finish. The stored template cannot be looked up at that moment.
        bool meetingKnownAtTheCall;
        Texts calls;
    };
    // A choice wins over the title: "Standup" is set although the title is "Interview prep".
    // Without a choice, "Weekly standup" suggests Standup. "Budget" matches no template, so the
    // stored Interview stays and no call is made, but with no meeting known the suggestion is
    // General, which later replaces Interview. A template equal to the stored one is not written
    // again.
    const std::vector<Case> cases = {
        {"chosen, as stored", "Interview", "Interview", "Weekly standup", true, {}},
        {"chosen", "Standup", "General", "Interview prep", true, {"setTemplate(m1, Standup)"}},
        {"suggested from the title",
         {},
         "General",
         "Weekly standup",
         true,
         {"setTemplate(m1, Standup)"}},
        {"suggested: the stored one", {}, "Interview", "Budget", true, {}},
        {"suggested without a stored meeting: General",
         {},
         "Interview",
         "Budget",
         false,
         {"setTemplate(m1, General)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording(false, c.stored);
        AppModelTesting& rig = recording.rig;
        rig.live->setTitle(c.title);
        if (c.chosen) Staging::set(recordingOf(*rig).endOfMeetingTemplate, *c.chosen);
        if (!c.meetingKnownAtTheCall) rig.live->setRecordedMeetingID(std::nullopt);
        // The template is settled in this call. The new title and id below arrive while the finish
        // is held and must not change it; the id is still used to find the meeting the template
        // goes to.
        recordingOf(*rig).stopRecording();
        // The session resets and stores the meeting meanwhile.
        rig.live->setTitle("Recording");
        rig.live->setRecordedMeetingID("m1");
        rig.live->releaseFinish();
        rig.executor.runQueued();
        EXPECT_EQ(rig.store->templateCalls, c.calls);
        EXPECT_FALSE(recordingOf(*rig).endOfMeetingTemplate.get());
        EXPECT_EQ(navigationOf(*rig).screen.get(), Screen::detail("m1", DetailTab::summary));
    }
}

TEST(AppModelLifecycle, TheSummaryIsAskedForOnlyWithAIOnAndAllowed) {
    struct Case {
        const char* name;
        bool summarize;
        bool aiOn;
        bool allowed;
    };
    // The first row has all three conditions; each of the others takes away one, so a check that
    // was dropped would make exactly one row fail.
    const std::vector<Case> cases = {
        {"everything", true, true, true},
        {"finished without the summary", false, true, true},
        {"AI off for the recording", true, false, true},
        {"AI not allowed for the meeting", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording(c.aiOn);
        AppModelTesting& rig = recording.rig;
        rig.store->setAIAllowed("m1", c.allowed);
        if (c.summarize) {
            recordingOf(*rig).stopRecording();
        } else {
            // `stopRecording` always goes on to ask for the summary where it may, so finishing
            // without one takes a direct `finishMeeting(false)`, with the session stopped by hand
            // first.
            rig.live->stop();
            recordingOf(*rig).finishMeeting(false);
        }
        rig.live->releaseFinish();
        rig.executor.runQueued();
        const bool asked = c.summarize && c.aiOn && c.allowed;
        EXPECT_EQ(rig.store->aiRequests, asked ? Texts{"summary m1 "} : Texts{});
        EXPECT_EQ(navigationOf(*rig).screen.get(), Screen::detail("m1", DetailTab::summary));
        // A summary that may not be made is skipped quietly: no consent request opens, no toast
        // appears, and the meeting's summary tab is shown all the same.
        EXPECT_EQ(aiAccessOf(*rig).aiAccessRequest.get(), std::nullopt);
        EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    }
}

TEST(AppModelLifecycle, TheEndOfMeetingRowsReadTheSessionsSpeakers) {
    Recording recording;
    AppModelTesting& rig = recording.rig;
    rig.live->addLine(TranscriptLine{.id = "l1", .speakerID = "s2", .text = "Hello all"});
    // A line whose speaker is still "pending" gets no row, which is why three lines give two rows.
    rig.live->addLine(TranscriptLine{.id = "l2", .speakerID = "pending", .text = "..."});
    rig.live->addLine(TranscriptLine{.id = "l3", .speakerID = "me", .text = "Hi"});
    recordingOf(*rig).nameSpeakerAtEnd("s2", std::string("Lan"));
    const auto rows = recordingOf(*rig).endOfMeetingSpeakers();
    ASSERT_EQ(rows.size(), 2u);
    // The user's own row comes first although that line was spoken last, so the rows do not simply
    // follow the transcript's order.
    EXPECT_TRUE(rows[0].isMe);
    EXPECT_EQ(rows[1].speakerID, "s2");
    EXPECT_EQ(rows[1].name, "Lan");
    EXPECT_FALSE(rows[1].isUnnamed);
}

TEST(AppModelLifecycle, ABlankNameAtTheEndClearsItInTheSessionAndTheStoredMeeting) {
    Recording recording;
    AppModelTesting& rig = recording.rig;
    // Gives the speaker a name first, so that there is something to clear. The store's record of
    // this call is dropped below to leave the second one alone in the list.
    recordingOf(*rig).nameSpeakerAtEnd("s3", std::string("Bo"));
    ASSERT_FALSE(rig.live->isUnnamed("s3"));
    rig.store->speakerCalls.clear();
    // Space, tab and line break count as no name. The session's speaker becomes unnamed again, and
    // the stored meeting is told to remove the name, not to keep a blank one.
    recordingOf(*rig).nameSpeakerAtEnd("s3", std::string(" \t\n"));
    EXPECT_TRUE(rig.live->isUnnamed("s3"));
    EXPECT_EQ(rig.store->speakerCalls, Texts{"renameSpeaker(m1, s3, none)"});
}

TEST(AppModelLifecycle, ResumingClosesTheSheetAndResumesTheSession) {
    Recording recording;
    AppModelTesting& rig = recording.rig;
    rig.live->pause();
    Staging::set(navigationOf(*rig).sheet, SheetKind::of(SheetKind::Kind::endOfMeeting));
    recordingOf(*rig).resumeRecording();
    EXPECT_FALSE(navigationOf(*rig).sheet.get());
    EXPECT_EQ(rig.live->state(), LiveState::recording);
    // The fixture cleared its own calls, so this also shows that resuming sends no second "start".
    EXPECT_EQ(rig.live->commandCalls, Texts{"resume"});
}

TEST(AppModelLifecycleAI, TurnedOffMidRecordingItCountsDiscardsTheContextAndSkipsTheSummary) {
    Recording recording(true);
    AppModelTesting& rig = recording.rig;
    rig.store->setAIAllowed("m1", true);
    ASSERT_TRUE(rig.store->saveMeetingContext({.id = "c1", .name = "Notes", .text = "t"}, "m1"));
    // Forgets the save just made, so that the deletion caused by the switch is the one call left
    // to compare.
    rig.store->contextCalls.clear();
    // A copy from before the switch. The "live" count is compared with it and must rise by one,
    // while "meeting.m1" is expected at exactly 1.
    const auto revisions = AppModelTesting::aiAccessRevisions(*rig);
    // One call has to reach both the running session and its stored meeting: the AI goes off for
    // the session, both revisions move, and context c1 is deleted from m1.
    aiAccessOf(*rig).setMeetingAI(false);
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(*rig)["live"], revisions.at("live") + 1);
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(*rig)["meeting.m1"], 1);
    EXPECT_EQ(rig.store->contextCalls, Texts{"delete m1 c1"});
    EXPECT_FALSE(rig.live->aiEnabled());
    recordingOf(*rig).stopRecording();
    rig.live->releaseFinish();
    rig.executor.runQueued();
    EXPECT_EQ(rig.store->aiRequests, Texts{});
    EXPECT_EQ(navigationOf(*rig).screen.get(), Screen::detail("m1", DetailTab::summary));
}

TEST(AppModelLifecycleAI, TheNewMeetingDefaultWaitsForTheRecordingToEnd) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        // The recording starts with the opposite of the new default, so the moment the default is
        // applied is visible as a flip.
        Recording recording(!on);
        AppModelTesting& rig = recording.rig;
        ContractKit::AppModelTesting::stageNewMeetingsAIOn(*rig, on);
        EXPECT_EQ(rig.live->aiEnabled(), !on);
        recordingOf(*rig).stopRecording();
        // The stop alone is too early: while the finish is held the recording keeps its own
        // setting. It takes the default once the finish has returned and the queue has run.
        EXPECT_EQ(rig.live->aiEnabled(), !on);
        rig.live->releaseFinish();
        rig.executor.runQueued();
        EXPECT_EQ(rig.live->aiEnabled(), on);
    }
}

TEST(AppModelLifecycleAI, SampleDataShowsTheLiveSummaryFollowingTheSwitch) {
    for (bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sample data" : "a real library");
        Recording recording;
        AppModelTesting& rig = recording.rig;
        rig.store->sampleStore = sample;
        aiAccessOf(*rig).setMeetingAI(true);
        EXPECT_EQ(rig.live->summaryState(), sample ? LiveSummaryState::ok : LiveSummaryState::off);
        // Stages a state that the switch would not give by itself. Afterwards "off" means the
        // model set it, as for sample data, and "waiting" means the model left the session's state
        // alone, as for a real library.
        rig.live->setSummaryState(LiveSummaryState::waiting);
        aiAccessOf(*rig).setMeetingAI(false);
        EXPECT_EQ(rig.live->summaryState(),
                  sample ? LiveSummaryState::off : LiveSummaryState::waiting);
    }
}

TEST(AppModelLifecycleAI, PrivacyConfirmOpensTheRequestAndClosingResetsItsProgress) {
    AppModelTesting rig;
    Staging::set(aiAccessOf(*rig).aiConsentProgress, 0.0);
    Staging::set(aiAccessOf(*rig).aiConsentProblem, std::string("The switch could not be saved."));
    aiAccessOf(*rig).setPrivacyConfirm(false);  // no request open: still reset
    EXPECT_EQ(aiAccessOf(*rig).aiConsentProblem.get(), std::nullopt);
    aiAccessOf(*rig).setPrivacyConfirm(true);
    ASSERT_TRUE(aiAccessOf(*rig).aiAccessRequest.get());
    // With no recording under way, the request is for the next recording and not for a live one.
    EXPECT_EQ(aiAccessOf(*rig).aiAccessRequest.get()->target,
              AIAccessTarget{AIAccessTarget::NextRecording{}});
    // Moves the slider partway, so the 0.0 after closing is a real reset and not just the value it
    // began with.
    aiAccessOf(*rig).updateAIConsentSlide(0.6);
    aiAccessOf(*rig).setPrivacyConfirm(false);
    EXPECT_FALSE(aiAccessOf(*rig).privacyConfirm());
    EXPECT_EQ(aiAccessOf(*rig).aiConsentProgress.get(), 0.0);
}

TEST(AppModelLifecycle, OnboardingFinishesWithItsEventAndARecordingOrHome) {
    for (bool start : {true, false}) {
        SCOPED_TRACE(start ? "recording" : "home");
        AppModelTesting::Options options;
        options.screen = screenOf(Screen::Kind::onboarding);
        AppModelTesting rig(options);
        rig.live->setSpeechModels(SpeechModelState::notLoaded());
        int finished = 0;
        // Counts the calls, because the host must hear of the end of onboarding exactly once,
        // whether or not a recording was asked for.
        hooksOf(*rig).onOnboardingFinished = [&] { ++finished; };
        onboardingOf(*rig).finishOnboarding(start);
        EXPECT_EQ(finished, 1);
        // A start that waits for the models goes home as well.
        EXPECT_EQ(navigationOf(*rig).screen.get().kind, Screen::Kind::home);
        // A recording asked for at the end of onboarding counts as a manual start and waits like
        // any other; declining it leaves nothing pending.
        EXPECT_EQ(recordingOf(*rig).pendingStart.get(),
                  start ? std::optional<PendingStart>(PendingStart{Trigger::manual, loading})
                        : std::nullopt);
        // The same single event is expected in both cases, since a start that is still waiting has
        // not begun a recording.
        EXPECT_EQ(rig.analytics->texts(), Texts{"onboarding_step_completed(step=ready)"});
    }
}

TEST(AppModelLifecycle, OnboardingFinishedWithTheModelsReadyStartsARecordingOrGoesHome) {
    for (bool start : {true, false}) {
        SCOPED_TRACE(start ? "recording" : "home");
        AppModelTesting::Options options;
        options.screen = screenOf(Screen::Kind::onboarding);
        AppModelTesting rig(options);
        int finished = 0;
        hooksOf(*rig).onOnboardingFinished = [&finished] { ++finished; };
        rig.live->setSpeechModels(SpeechModelState::ready());
        onboardingOf(*rig).finishOnboarding(start);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(navigationOf(*rig).screen.get().kind,
                  start ? Screen::Kind::live : Screen::Kind::home);
        const Texts events = rig.analytics->texts();
        // An ASSERT, because front() and back() below need the events to exist. With a recording,
        // the onboarding event comes first and the recording's own event second.
        ASSERT_EQ(events.size(), start ? 2u : 1u);
        EXPECT_EQ(events.front(), "onboarding_step_completed(step=ready)");
        if (start) {
            EXPECT_NE(events.back().find("trigger=manual"), std::string::npos);
        }
    }
}

}  // namespace
