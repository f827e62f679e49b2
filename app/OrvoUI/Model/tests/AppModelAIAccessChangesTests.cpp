// AI access changes on the application model over the kit's fakes: the
// writes with their failures and texts, the revision snapshots, the topics
// announced, and a build without a service.

#include "AIAccessRig.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::AIAccessTesting;
using AITopic = AppModelTopic;

namespace {
// Each case runs the same change twice, first with the store refusing writes, then with it
// accepting them. The first pass must leave flags and revisions as they were and put a text in
// aiConsentProblem. The second must go through and clear that text.
TEST(AppModelAIAccessApply, ARefusedWriteKeepsTheRequestAndRetryingSucceeds) {
    struct Case {
        const char* name;
        Session session;
        Target target;
        bool on;
        std::string problem;
        // Set for the two "off" cases alone. Turning on leaves the request open with the problem
        // text beside it, while turning off opens no request, so a toast has to carry the failure.
        std::optional<std::string> toast;
    };
    const std::vector<Case> cases = {
        {"meeting on",
         Session::idle,
         {Target::Meeting{"m1"}},
         true,
         meetingWriteText,
         std::nullopt},
        {"meeting off",
         Session::idle,
         {Target::Meeting{"m1"}},
         false,
         meetingWriteText,
         "Couldn\u2019t turn AI off. Try again."},
        {"the live recording's meeting on",
         Session::recording,
         {Target::Live{}},
         true,
         recordingWriteText,
         std::nullopt},
        {"the live recording's meeting off",
         Session::paused,
         {Target::Live{}},
         false,
         recordingWriteText,
         "Couldn\u2019t turn AI off. Try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIRig r;
        AppModel& model = r.model();
        r.enter(c.session);
        r.rig.live->setRecordedMeetingID("m1");
        // An "off" case has to start with AI on in both the store and the session. With the flag
        // off, requestAIChange would open a consent request instead of turning anything off.
        if (!c.on) {
            r.rig.store->setAIAllowed("m1", true);
            r.rig.live->setAIEnabled(true);
        }
        // Taken after the arrangement, so the comparison below covers just the refused change and
        // not what the setup may have counted.
        const auto revisions = AppModelTesting::aiAccessRevisions(model);
        r.rig.store->failWrites = true;
        // Declared outside the branch because the retry confirms with the same id. That it still
        // works shows the request survived the refusal and was not replaced by a new one.
        std::string id;
        if (c.on) {
            id = r.slidRequest(c.target);
            EXPECT_FALSE(aiAccessOf(model).confirmAIConsent(id));
            // Fatal on failure, since the next line reads through the optional.
            ASSERT_TRUE(aiAccessOf(model).aiAccessRequest.get().has_value());
            EXPECT_EQ(aiAccessOf(model).aiAccessRequest.get()->id, id);
            // The slide must stay at its end. Confirming is refused below 1.0, so a slide that
            // sprang back would make the retry fail until the user slid again.
            EXPECT_EQ(aiAccessOf(model).aiConsentProgress.get(), 1.0);
        } else {
            aiAccessOf(model).requestAIChange(c.target, "");
        }
        // Both directions set the problem text. Its wording depends on the target:
        // meetingWriteText for a stored meeting, recordingWriteText for the live one.
        EXPECT_EQ(aiAccessOf(model).aiConsentProblem.get(), c.problem);
        EXPECT_EQ(toastsOf(model).toast(), c.toast);
        EXPECT_EQ(AppModelTesting::aiAccessRevisions(model), revisions);
        // After a refusal both flags hold the opposite of what was asked: false for an "on" case,
        // true for an "off" case that started from true.
        EXPECT_EQ(r.rig.store->isAIAllowed("m1"), !c.on);
        EXPECT_EQ(r.rig.live->aiEnabled(), !c.on);

        r.rig.store->failWrites = false;
        if (c.on) {
            EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(id));
        } else {
            // There is no request to confirm again here, so a retry of "off" is simply the whole
            // call repeated.
            aiAccessOf(model).requestAIChange(c.target, "");
        }
        // Success has to clear the problem left by the first pass. Otherwise the old failure text
        // would still show after the change went through.
        EXPECT_EQ(aiAccessOf(model).aiConsentProblem.get(), std::nullopt);
        EXPECT_FALSE(aiAccessOf(model).aiAccessRequest.get().has_value());
        EXPECT_EQ(r.rig.store->isAIAllowed("m1"), c.on);
        // While recording or paused the session's flag must agree with the write to its recorded
        // meeting. The idle cases change a stored meeting, and the test claims nothing about the
        // session's flag there.
        if (c.session != Session::idle) {
            EXPECT_EQ(r.rig.live->aiEnabled(), c.on);
        }
    }
}

// Turning AI off for a stored meeting also deletes the context saved with it. The toast stays the
// plain one, unlike the one for the next recording, which mentions removed context.
TEST(AppModelAIAccessApply, OffForAStoredMeetingDeletesItsContextWithThePlainText) {
    AIRig r;
    AppModel& model = r.model();
    // AI must be on first, so that the request below turns it off at once. This seeding leaves no
    // revision behind: the count at the end is 1, not 2.
    r.rig.store->setAIAllowed("m2", true);
    for (const char* id : {"c1", "c2"}) {
        ASSERT_TRUE(r.rig.store->saveMeetingContext(
            AttachedContext::Item{.id = id, .name = id, .text = "notes"}, "m2"));
    }
    // Empties the log after the setup, so the comparison below sees just the calls that the change
    // itself makes.
    r.rig.store->contextCalls.clear();
    aiAccessOf(model).requestAIChange(Target{Target::Meeting{"m2"}}, "");
    // The comparison is exact: one delete for each item, in the order they were saved, and no
    // other context call.
    EXPECT_EQ(r.rig.store->contextCalls,
              (std::vector<std::string>{"delete m2 c1", "delete m2 c2"}));
    EXPECT_TRUE(r.rig.store->meetingContext("m2").empty());
    EXPECT_EQ(r.toast(), offText);
    // The whole map is compared, so the absence of a "live" entry matters too: a change to a
    // stored meeting that is not being recorded leaves the live counter alone.
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model),
              (std::map<std::string, std::int64_t>{{"meeting.m2", 1}}));
}

// When the meeting being recorded is turned on by its own target, two flags change: the stored one
// and the session's. Both leave a mark in the meeting's counter, so code comparing revisions
// should look for a difference and not for a step of one.
TEST(AppModelAIAccessApply, TheRecordedMeetingTurnedOnCountsItsCounterTwice) {
    AIRig r;
    AppModel& model = r.model();
    r.enter(Session::recording);
    // This ties the session to m1. It is the reason a change to the stored meeting reaches the
    // live flag as well.
    r.rig.live->setRecordedMeetingID("m1");
    const std::string id = r.slidRequest({Target::Meeting{"m1"}});
    EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(id));
    // Once for the write, once when the session's flag follows.
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model)["meeting.m1"], 2);
    // Entering the recording gives the first count and the flag turning on gives the second. The
    // snapshot test below reads the same steps one at a time, as 1 and then 2.
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model)["live"], 2);
    EXPECT_TRUE(r.rig.live->aiEnabled());
    EXPECT_EQ(r.toast(), "AI enabled for this meeting");
}

// Context added before a recording belongs to the next one, so it goes when that recording's AI is
// turned off. The longer toast appears just when something was removed; with nothing pending the
// plain text is used.
TEST(AppModelAIAccessApply, OffForTheNextRecordingRemovesPendingContextAndSaysSo) {
    struct Case {
        bool withNotes;
        std::string toast;
    };
    const Case cases[] = {{true, "AI off \u00B7 nothing more is sent, context removed"},
                          {false, offText}};
    for (const Case& c : cases) {
        AIRig r;
        AppModel& model = r.model();
        // Needed for two reasons: a context note is refused with aiOff while AI is off, and the
        // request below turns AI off at once only if it is on.
        r.rig.live->setAIEnabled(true);
        if (c.withNotes) {
            // addContextNote returns the problem, so an empty optional means that the note was
            // taken.
            ASSERT_EQ(contextOf(model).addContextNote("Agenda", "budget"), std::nullopt);
        }
        aiAccessOf(model).requestAIChange(Target{Target::NextRecording{}}, "");
        EXPECT_FALSE(r.rig.live->aiEnabled());
        EXPECT_TRUE(contextOf(model).pendingContext.get().empty());
        EXPECT_EQ(r.toast(), c.toast);
        // The count is 1 with and without a note, so removing the pending context adds nothing of
        // its own to the live counter.
        EXPECT_EQ(AppModelTesting::aiAccessRevisions(model)["live"], 1);
    }
}

// Follows the switch for new meetings through on, off and an on that changes nothing, while
// collecting what the hook is given and what analytics records. The last part shows that the idle
// session follows the switch and a recording one does not.
TEST(AppModelAIAccessApply, NewMeetingsRecordOneEventPerCallAndFollowWhileIdle) {
    AIRig r;
    AppModel& model = r.model();
    std::vector<bool> stored;
    hooksOf(model).onNewMeetingsAIChange = [&](bool on) { stored.push_back(on); };
    // The starting point: AI is off for the next recording, so the note is refused. The same kind
    // of call succeeds below once the switch has turned the session's flag on.
    EXPECT_EQ(contextOf(model).addContextNote("x", "y"), AttachedContext::Problem::aiOff);
    const std::string id = r.slidRequest({Target::NewMeetings{}});
    EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(id));
    EXPECT_TRUE(newMeetingsAIOnOf(model));
    // Idle: the next recording follows.
    EXPECT_TRUE(r.rig.live->aiEnabled());
    EXPECT_EQ(r.toast(), "AI enabled for new meetings");
    // Puts something in the pending context, so that the check for emptiness after "off" proves a
    // removal.
    ASSERT_EQ(contextOf(model).addContextNote("Agenda", "budget"), std::nullopt);

    // Off is immediate; the pending context goes with the next recording's AI.
    aiAccessOf(model).requestAIChange(Target{Target::NewMeetings{}}, "");
    EXPECT_FALSE(newMeetingsAIOnOf(model));
    EXPECT_FALSE(r.rig.live->aiEnabled());
    EXPECT_TRUE(contextOf(model).pendingContext.get().empty());
    // The plain text, although a note was just removed. The toast that mentions removed context is
    // expected when the target is the next recording itself.
    EXPECT_EQ(r.toast(), offText);

    // An unchanged value is still one event, and nothing to store.
    const std::string again = r.slidRequest({Target::NewMeetings{}});
    // The value is changed after the request was opened, not before. With the switch already on,
    // requestAIChange would have turned it off and left no request to confirm.
    ContractKit::AppModelTesting::stageNewMeetingsAIOn(model, true);
    EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(again));
    // Staging the value and confirming it add one entry between them, not two. The list therefore
    // ends in a single extra true after the on and the off.
    EXPECT_EQ(stored, (std::vector<bool>{true, false, true}));
    using Event = OrvoAnalytics::AnalyticsEvent;
    // Builds the expected analytics event, so the comparison below covers the setting and its
    // value as well as the number and order of events.
    const auto toggle = [](bool on) {
        return Event{Event::SettingsChanged{Event::SettingChange{
            Event::SettingChange::Toggle{Event::ToggleSetting::aiFeatures, on}}}};
    };
    EXPECT_EQ(r.rig.analytics->events(),
              (std::vector<Event>{toggle(true), toggle(false), toggle(true)}));

    // While recording the session keeps its own flag.
    r.enter(Session::recording);
    ContractKit::AppModelTesting::stageNewMeetingsAIOn(model, false);
    // Still true from the confirms above. When idle, the same switch to off took this flag down
    // with it; during a recording it must not, or AI would stop in the middle of a meeting.
    EXPECT_TRUE(r.rig.live->aiEnabled());
}

// A snapshot maps what a scope covers to counters, and those grow on turning off as well as on.
// The live counter reads 1 with AI off, 2 with it on and 3 with it off again, so two snapshots
// differ even when the flag has returned to its old value.
TEST(AppModelAIAccessSnapshots, CountersGrowOnlyWhereAccessChanged) {
    AIRig r;
    AppModel& model = r.model();
    using Snapshot = std::map<std::string, std::int64_t>;
    // What was never changed appears as 0 and is not left out. In the raw revisions, by contrast,
    // the tests above see just the keys that were counted.
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 0}}));
    // A folder scope lists its own meetings under their bare ids, without the "meeting." prefix of
    // the raw revisions. The meeting m3 is outside f1 and so absent.
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::folder("f1")),
              (Snapshot{{"m1", 0}, {"m2", 0}}));

    // Entering a recording counts by itself, from 0 to 1, although the AI flag does not change. A
    // snapshot taken before the recording no longer matches one taken during it.
    r.enter(Session::recording);
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 1}}));
    aiAccessOf(model).setMeetingAI(true);
    aiAccessOf(model).setMeetingAI(true);  // no change of the flag: no count
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 2}}));
    // Turning off is a change of access like turning on, so the counter goes from 2 to 3 and not
    // back.
    aiAccessOf(model).setMeetingAI(false);
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 3}}));

    // Consent for a stored meeting given during a recording that is not tied to it. It must raise
    // m2 from 0 to 1 and leave everything else, the live counter included, where it was.
    const std::string id = r.slidRequest({Target::Meeting{"m2"}});
    EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(id));
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::folder("f1")),
              (Snapshot{{"m1", 0}, {"m2", 1}}));
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::meeting("m2")),
              (Snapshot{{"m2", 1}}));
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::allMeetings()),
              (Snapshot{{"m1", 0}, {"m2", 1}, {"m3", 0}}));
    EXPECT_EQ(aiAccessOf(model).aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 3}}));
}

// Two direct ways to end a pending request: withdrawing the privacy confirmation, which resets the
// slide too, and setting the recording's AI, which also clears a problem text.
TEST(AppModelAIAccessCore, SetMeetingAIAndPrivacyConfirmDropThePendingRequest) {
    AIRig r;
    AppModel& model = r.model();
    // Opens the consent request for the next recording, as the title shows. privacyConfirm then
    // reads true until the request is dropped.
    aiAccessOf(model).setPrivacyConfirm(true);
    EXPECT_TRUE(aiAccessOf(model).privacyConfirm());
    EXPECT_EQ(aiAccessOf(model).aiAccessRequest.get()->title, "Your next meeting");
    // Moves the slide away from its start. Without this, the check for 0.0 below would hold even
    // if nothing had reset it.
    aiAccessOf(model).updateAIConsentSlide(0.5);
    aiAccessOf(model).setPrivacyConfirm(false);
    EXPECT_FALSE(aiAccessOf(model).privacyConfirm());
    EXPECT_EQ(aiAccessOf(model).aiConsentProgress.get(), 0.0);

    // The recorded meeting is m3 while the pending request is for m1. The two differ on purpose,
    // to show which of them setMeetingAI acts on.
    r.rig.live->setRecordedMeetingID("m3");
    aiAccessOf(model).requestAIChange(Target{Target::Meeting{"m1"}}, "");
    // Put in place by hand, because no write has failed here and the test needs a text to see
    // cleared.
    Staging::set(aiAccessOf(model).aiConsentProblem, std::string("stale"));
    aiAccessOf(model).setMeetingAI(true);
    EXPECT_FALSE(aiAccessOf(model).aiAccessRequest.get().has_value());
    EXPECT_EQ(aiAccessOf(model).aiConsentProblem.get(), std::nullopt);
    // The change went to the recorded m3, and m1 has no entry although its request was open. The
    // meeting is counted once here, whereas confirming consent for a recorded meeting counts it
    // twice.
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model),
              (std::map<std::string, std::int64_t>{{"live", 1}, {"meeting.m3", 1}}));
}

// The first half counts the topics of a request and its slide, the second the derived aiEnabled
// topic. That one is worked out when the executor runs its queue, so several changes made before a
// run can lead to one announcement or to none.
TEST(AppModelAIAccessObservation, TopicsAreAnnouncedOnlyOnRealChange) {
    AIRig r;
    AppModel& model = r.model();
    ContractKit::ChangeCounter<AppModel> counter(model);
    aiAccessOf(model).requestAIChange(Target{Target::NewMeetings{}}, "");
    aiAccessOf(model).updateAIConsentSlide(0.4);
    // The same position again must announce nothing, or a pointer held still would keep redrawing
    // the sheet.
    aiAccessOf(model).updateAIConsentSlide(0.4);
    // A slide released at 0.4 is short of the 0.95 needed and returns to 0, which is the second
    // change. Finishing again finds 0 already there and stays silent.
    aiAccessOf(model).finishAIConsentSlide();
    aiAccessOf(model).finishAIConsentSlide();
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiAccessRequest), 1u);
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiConsentProgress), 2u);  // 0.4, then 0
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiConsentProblem), 0u);
    counter.reset();

    // The derived topic, once per burst that changed a flag.
    r.rig.store->setAIEnabled(true, "m1");
    r.rig.live->setAIEnabled(true);
    // The store's flag and the session's both changed before this run, yet they are announced
    // together, once.
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiEnabled), 1u);
    r.rig.store->setAIEnabled(true, "m1");  // unchanged
    r.rig.live->setTitle("Other");
    r.rig.executor.runQueued();
    // Still 1, since the counter was not reset: neither setting a flag to the value it has nor a
    // new title changes what a target reads.
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiEnabled), 1u);
    ContractKit::AppModelTesting::stageNewMeetingsAIOn(model, true);
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiEnabled), 2u);
    // A change undone within one burst is no change.
    r.rig.store->setAIEnabled(false, "m2");
    r.rig.store->setAIEnabled(true, "m2");
    r.rig.store->setAIEnabled(false, "m2");
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiEnabled), 2u);
}

// The library's changes that name their meetings are followed meeting by
// meeting; each is announced exactly when a flag some target reads changed.
TEST(AppModelAIAccessObservation, NamedLibraryChangesAnnounceOnlyWhatChangesAFlag) {
    AIRig r;
    AppModel& model = r.model();
    // The rig seeds its library without a word: read it once.
    emit r.rig.store->changed(MeetingStore::Topic::meetings);
    // This first reading has to happen before the counter is attached. Otherwise the seeded flags
    // could be announced in the first step, which expects 0.
    r.rig.executor.runQueued();
    ContractKit::ChangeCounter<AppModel> counter(model);
    // The steps share one model and build on each other: m4 has to be recorded before its flag can
    // be turned on, the meeting moved and the flag turned off again. Changing their order changes
    // the expected numbers.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::size_t announced;
    };
    Meeting recorded;
    recorded.id = "m4";
    recorded.title = "Kick-off";
    const std::vector<Step> steps = {
        {"a star reads no flag", [&] { r.rig.store->setStarred("m1", true); }, 0},
        {"a new meeting brings its flag", [&] { r.rig.store->recordMeeting(recorded); }, 1},
        {"its flag turned on", [&] { r.rig.store->setAIEnabled(true, "m4"); }, 1},
        {"a move after it reads no flag", [&] { r.rig.store->moveMeeting("m4", "f1"); }, 0},
        {"a deletion takes its flag", [&] { r.rig.store->deleteMeeting("m2"); }, 1},
        {"the new meeting's flag turned off again", [&] { r.rig.store->setAIEnabled(false, "m4"); },
         1},
    };
    for (const Step& step : steps) {
        // Resetting here makes each expected number a count for its own step, not a running total.
        counter.reset();
        step.change();
        // Each step gets its own run of the queue. Run together, turning the flag of m4 on and
        // later off could cancel out and hide both announcements.
        r.rig.executor.runQueued();
        EXPECT_EQ(counter.of(AppModelAIAccessTopic::aiEnabled), step.announced) << step.name;
    }
}

// A build without a service: every AI action and sign-in is refused with
// one sentence, and nothing opens or is sent, even for a meeting whose AI
// was on before. The same actions with a service go on as they always did,
// and so do the AI actions over sample data, which answers them itself;
// signing in there is still refused.
TEST(AppModelAIAccess, WithoutAServiceEveryAIActionSaysWhyAndOpensNothing) {
    const std::string refusal = "AI needs an Orvo account on a configured service.";
    using Trigger = AppModelService::AnalyticsEvent::SignInTrigger;
    // One thing a user can start, with the trace it leaves when it is allowed to go on. The trace
    // is read from the model or from the fakes' call logs, so the loop below can judge every
    // action in the same way.
    struct Action {
        const char* name;
        std::function<void(AIRig&)> run;
        // With a service: what opened (a consent request, the sign-in sheet)
        // or what reached the service.
        std::function<bool(AIRig&)> wentOn;
        // Only a service has an account to sign in to.
        bool needsAccount = false;
    };
    const auto consent = [](AIRig& r) {
        return aiAccessOf(*r.rig).aiAccessRequest.get().has_value();
    };
    const auto signInSheet = [](AIRig& r) {
        return navigationOf(*r.rig).sheet.get() == SheetKind::of(SheetKind::Kind::signIn);
    };
    const auto asked = [](AIRig& r) { return !r.rig.ask->calls.empty(); };
    const auto summarized = [](AIRig& r) { return !r.rig.store->aiRequests.empty(); };
    // Twelve actions meet three kinds of build, which makes 36 runs, each on a fresh rig. An
    // action added here needs a wentOn that reads false on an untouched rig, or its refusal cannot
    // be told from its success.
    const std::vector<Action> actions{
        {"AI on for a meeting",
         [](AIRig& r) { aiAccessOf(r.model()).requestAIChange(Target{Target::Meeting{"m3"}}, ""); },
         consent},
        {"AI on for new meetings",
         [](AIRig& r) { aiAccessOf(r.model()).requestAIChange(Target{Target::NewMeetings{}}, ""); },
         consent},
        {"AI on for the next recording",
         [](AIRig& r) { aiAccessOf(r.model()).requestAIChange({}, ""); }, consent},
        {"a question about a meeting with AI on",
         [](AIRig& r) { askOf(r.model()).askAboutMeeting("m1", "Who decides?"); }, asked},
        {"a question across the library",
         [](AIRig& r) {
             // Goes through with a service because m1 has AI on: one allowed meeting is enough for
             // a question across the library.
             askOf(r.model()).askQuestion("What was decided?", AskScope::allMeetings());
         },
         asked},
        {"a question about a meeting with AI off",
         [](AIRig& r) { askOf(r.model()).askAboutMeeting("m3", "Who decides?"); }, consent},
        {"a summary",
         [](AIRig& r) {
             // The summary is a coroutine, so spawning it only starts the work. The loop runs the
             // queue afterwards, before it looks at what reached the store.
             OrvoRuntime::spawn(summariesOf(r.model()).generateSummary("m1", ""), "summary");
         },
         summarized},
        {"a summary page",
         [](AIRig& r) {
             OrvoRuntime::spawn(summariesOf(r.model()).generateWebSummary("m1", ""), "page");
         },
         summarized},
        {"a summary again", [](AIRig& r) { summariesOf(r.model()).requestRegenerate("m1"); },
         [](AIRig& r) { return summariesOf(*r.rig).summaryGenerationRequest.get().has_value(); }},
        {"the sign-in sheet", [](AIRig& r) { serviceOf(r.model()).signIn(Trigger::aiPrompt); },
         signInSheet, true},
        {"a password sign-in",
         [](AIRig& r) {
             // Unlike the summaries, the sign-in is run to its end right here, so its call is
             // already in the account's log when the loop checks it.
             r.rig.executor.runUntilDone(serviceOf(r.model()).signInNow(
                 "me@example.com", "correct horse", Trigger::aiPrompt));
         },
         [](AIRig& r) { return !r.rig.account->signInCalls.empty(); }, true},
        {"the recording's AI", [](AIRig& r) { aiAccessOf(r.model()).setMeetingAI(true); },
         [](AIRig& r) { return r.rig.live->aiEnabled(); }},
    };
    struct Run {
        const char* name;
        bool service;
        bool samplesAnswerAI;
    };
    const std::vector<Run> runs{
        {"", false, false},
        {", with a service", true, false},
        {", over sample data", false, true},
    };
    for (const Run& run : runs) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(action.name) + run.name);
            AIRig r;
            // AI is on for m1 in every run, so a refused question or summary about it comes from
            // the missing service and not from the meeting's flag. The meeting m3 stays off, which
            // is why a question about it is expected to open the consent request.
            r.rig.store->setAIAllowed("m1", true);
            serviceOf(*r.rig).noService = !run.service;
            serviceOf(*r.rig).samplesAnswerAI = run.samplesAnswerAI;
            action.run(r);
            r.rig.executor.runQueued();
            // Over sample data, for example, a summary goes on, since false || (true && !false) is
            // true. The sign-in sheet needs an account, so false || (true && !true) refuses it
            // there as well.
            const bool goesOn = run.service || (run.samplesAnswerAI && !action.needsAccount);
            EXPECT_EQ(action.wentOn(r), goesOn);
            while (r.rig.store->heldAICount() > 0) r.rig.store->finishAI();
            // The loop above releases the AI requests the fake store holds back. This lets what
            // they queued run out before the rig is destroyed at the end of the iteration.
            r.rig.executor.runQueued();
            if (goesOn) continue;
            EXPECT_EQ(toastsOf(*r.rig).toast(), refusal);
            // Nothing was done, so it does not read as done.
            EXPECT_EQ(toastsOf(*r.rig).toastKind(), ToastKind::failure);
            // From here on, every way out is checked and not just the action's own. A refused
            // question, for instance, must not open the sign-in sheet in place of the answer.
            EXPECT_FALSE(aiAccessOf(*r.rig).aiAccessRequest.get());
            EXPECT_FALSE(navigationOf(*r.rig).sheet.get());
            EXPECT_TRUE(r.rig.ask->calls.empty());
            EXPECT_TRUE(r.rig.store->aiRequests.empty());
            EXPECT_TRUE(r.rig.account->signInCalls.empty());
        }
    }
}

// The agent without a runner says why only where there is no service.
TEST(AppModelAIAccess, AnAgentGoalWithoutAServiceSaysWhy) {
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "with a service" : "without");
        AIRig r;
        serviceOf(*r.rig).noService = !service;
        agentOf(r.model()).start("Tidy the notes");
        // No turn starts in either round, since the rig's agent has no runner. The toast alone
        // tells the two builds apart.
        EXPECT_TRUE(agentOf(r.model()).turns().empty());
        EXPECT_EQ(toastsOf(*r.rig).toast(),
                  service ? std::nullopt
                          : std::optional<std::string>("AI needs an Orvo account on a configured "
                                                       "service."));
    }
}

// Turning AI off needs no service: it sends nothing.
TEST(AppModelAIAccess, WithoutAServiceAIStillTurnsOff) {
    AIRig r;
    r.rig.store->setAIAllowed("m1", true);
    serviceOf(*r.rig).noService = true;
    // AI is on for m1, so this turns it off at once. The same call for a meeting with AI off would
    // ask for consent, and without a service that is refused.
    aiAccessOf(r.model()).requestAIChange(Target{Target::Meeting{"m1"}}, "");
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
    EXPECT_EQ(toastsOf(*r.rig).toast(), offText);
}

}  // namespace
