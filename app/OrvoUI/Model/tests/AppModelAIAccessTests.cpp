// AI access on the application model over the kit's fakes: the target of
// each screen, the flags per target, the checks before sending, consent
// requests and their slide, and the confirm matrix over the session's states
// (the writes and what follows them are in AppModelAIAccessChangesTests.cpp).

#include "AIAccessRig.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AgentSession.h"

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

// The target is worked out from three things in turn. A detail screen names its meeting even
// during a recording, the ask screen uses its scope if it has one, and otherwise the session
// decides: live while recording or paused, the next recording while idle.
TEST(AppModelAIAccessTarget, FollowsTheScreenTheAskScopeAndTheSession) {
    struct Case {
        const char* name;
        // Brings a fresh rig into the case's state. The screen and the ask fields are staged
        // directly, so the outcome does not depend on how navigation would have got there.
        std::function<void(AIRig&)> arrange;
        Target expected;
    };
    const std::vector<Case> cases = {
        {"a detail screen",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen,
                          Screen::detail("m2", DetailTab::transcript));
         },
         {Target::Meeting{"m2"}}},
        {"a detail screen while recording",
         [](AIRig& r) {
             // A recording is running, yet the expected target is m1 and not the live one: the
             // screen comes before the session.
             r.enter(Session::recording);
             Staging::set(navigationOf(r.model()).screen, Screen::detail("m1", DetailTab::summary));
         },
         {Target::Meeting{"m1"}}},
        {"ask, a workspace",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::ask});
             // The ask screen's choice comes from separate fields for a folder, all meetings and a
             // single meeting. Each of these cases sets one of them and leaves the others as the
             // rig has them.
             Staging::set(askOf(r.model()).askFolderID, std::string("f1"));
         },
         {Target::Scope{AskScope::folder("f1")}}},
        {"ask, all meetings",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::ask});
             Staging::set(askOf(r.model()).askAllMeetings, true);
         },
         {Target::Scope{AskScope::allMeetings()}}},
        {"ask, the chosen meeting",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::ask});
             Staging::set(askOf(r.model()).askMeetingID, std::string("m3"));
         },
         {Target::Meeting{"m3"}}},
        {"ask, a gone workspace falls back to the library's first meeting",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::ask});
             // No folder has this id. The answer is then m1, a single meeting, and not a scope
             // over a folder that is gone.
             Staging::set(askOf(r.model()).askFolderID, std::string("gone"));
         },
         {Target::Meeting{"m1"}}},
        {"ask with no scope (empty library), recording",
         [](AIRig& r) {
             // With the library emptied, even the choice of all meetings gives no scope, so the
             // target falls through to the session, which is recording.
             for (const char* id : {"m1", "m2", "m3"}) r.rig.store->deleteMeeting(id);
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::ask});
             Staging::set(askOf(r.model()).askAllMeetings, true);
             r.enter(Session::recording);
         },
         {Target::Live{}}},
        {"ask with no scope (empty library), idle",
         [](AIRig& r) {
             // The same empty library with an idle session. The fall-through now ends at the next
             // recording and not at the live one.
             for (const char* id : {"m1", "m2", "m3"}) r.rig.store->deleteMeeting(id);
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::ask});
         },
         {Target::NextRecording{}}},
        {"home, idle", [](AIRig&) {}, {Target::NextRecording{}}},
        {"home, recording", [](AIRig& r) { r.enter(Session::recording); }, {Target::Live{}}},
        {"meetings, paused",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen, Screen{Screen::Kind::meetings});
             // A paused recording still counts as live. Treating it as idle would point the switch
             // at the next recording while this one is unfinished.
             r.enter(Session::paused);
         },
         {Target::Live{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIRig r;
        c.arrange(r);
        EXPECT_EQ(aiAccessOf(r.model()).currentAITarget(), c.expected);
    }
}

// Reads the flag of each kind of target and then the meetings each scope covers. Three sources are
// set apart on purpose: m2 is on in the store, the session is on, and the switch for new meetings
// is off, so a target that reads the wrong source gives a wrong answer.
TEST(AppModelAIAccessTarget, FlagsAndCoveredMeetingsPerTarget) {
    AIRig r;
    AppModel& model = r.model();
    r.rig.store->setAIAllowed("m2", true);
    r.rig.live->setAIEnabled(true);
    // Staging a different value while idle would carry the session's flag along, as the changes
    // tests show. The cases below need that flag on with this switch off.
    ContractKit::AppModelTesting::stageNewMeetingsAIOn(model,
                                                       false);  // equal: the session's flag stays
    struct Case {
        const char* name;
        Target target;
        bool enabled;
    };
    // The folder scope reads off although its meeting m2 is on. A switch for a scope therefore
    // leads to choosing a meeting and cannot turn several off at once.
    const std::vector<Case> cases = {
        {"meeting off", {Target::Meeting{"m1"}}, false},
        {"meeting on", {Target::Meeting{"m2"}}, true},
        {"a missing meeting", {Target::Meeting{"gone"}}, false},
        {"a scope with an allowed meeting reads off",
         {Target::Scope{AskScope::folder("f1")}},
         false},
        {"next recording: the session's flag", {Target::NextRecording{}}, true},
        {"live: the session's flag, even while idle", {Target::Live{}}, true},
        {"new meetings", {Target::NewMeetings{}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aiAccessOf(model).aiEnabled(c.target), c.enabled) << c.name;

    using IDs = std::vector<std::string>;
    // A scope for one meeting lists just that meeting, and an id the library does not know gives
    // an empty list and not an error.
    EXPECT_EQ(aiMeetingIDs(aiAccessOf(model).aiAccessMeetings(AskScope::meeting("m3"))), IDs{"m3"});
    EXPECT_EQ(aiMeetingIDs(aiAccessOf(model).aiAccessMeetings(AskScope::meeting("gone"))), IDs{});
    // AI-off meetings are listed too: the sheet's picker offers them.
    EXPECT_EQ(aiMeetingIDs(aiAccessOf(model).aiAccessMeetings(AskScope::folder("f1"))),
              (IDs{"m1", "m2"}));
    // The folder f2 has no meetings, so its list is empty.
    EXPECT_EQ(aiMeetingIDs(aiAccessOf(model).aiAccessMeetings(AskScope::folder("f2"))), IDs{});
    EXPECT_EQ(aiMeetingIDs(aiAccessOf(model).aiAccessMeetings(AskScope::allMeetings())),
              (IDs{"m1", "m2", "m3"}));
    // The live scope covers no stored meeting, even during a recording. This is checked while
    // recording, because an idle session would make an empty list unsurprising.
    r.enter(Session::recording);
    EXPECT_EQ(aiMeetingIDs(aiAccessOf(model).aiAccessMeetings(AskScope::live())), IDs{});
}

// requireAI has three outcomes: it allows and stays quiet, opens a consent request, or explains
// with a toast why there is nothing to consent to. No case expects both a request and a toast.
TEST(AppModelAIAccessChecks, RequireAIAllowsAsksOrExplains) {
    struct Case {
        const char* name;
        // May be empty for a case that needs no setup. Calling an empty std::function throws,
        // hence the test for it in the loop.
        std::function<void(AIRig&)> arrange;
        AskScope scope;
        bool allowed;
        std::optional<std::string> requestTitle;  // none: no request
        std::optional<std::string> toast;
    };
    const std::vector<Case> cases = {
        {"a missing meeting",
         {},
         AskScope::meeting("gone"),
         false,
         std::nullopt,
         "This meeting no longer exists."},
        {"a meeting with AI on", [](AIRig& r) { r.rig.store->setAIAllowed("m1", true); },
         AskScope::meeting("m1"), true, std::nullopt, std::nullopt},
        {"a meeting with AI off", {}, AskScope::meeting("m1"), false, "Planning", std::nullopt},
        {"live while idle, next recording on", [](AIRig& r) { r.rig.live->setAIEnabled(true); },
         AskScope::live(), false, std::nullopt,
         "Open a saved meeting or start recording to ask about it."},
        {"live recording, AI on",
         [](AIRig& r) {
             // The session's flag is on in this case and in the idle one before it. Here a
             // recording runs, so the question is allowed; while idle the flag speaks for the next
             // recording and there is nothing yet to ask about.
             r.rig.live->setAIEnabled(true);
             r.enter(Session::recording);
         },
         AskScope::live(), true, std::nullopt, std::nullopt},
        {"live paused, AI off", [](AIRig& r) { r.enter(Session::paused); }, AskScope::live(), false,
         "Design review", std::nullopt},
        {"a workspace with one allowed meeting",
         [](AIRig& r) { r.rig.store->setAIAllowed("m2", true); }, AskScope::folder("f1"), true,
         std::nullopt, std::nullopt},
        {"a workspace whose allowed meeting is elsewhere",
         [](AIRig& r) { r.rig.store->setAIAllowed("m3", true); }, AskScope::folder("f1"), false,
         "Choose a meeting", std::nullopt},
        {"an empty workspace", [](AIRig& r) { r.rig.store->setAIAllowed("m3", true); },
         AskScope::folder("f2"), false, "Choose a meeting", std::nullopt},
        {"the library with one allowed meeting",
         [](AIRig& r) { r.rig.store->setAIAllowed("m3", true); }, AskScope::allMeetings(), true,
         std::nullopt, std::nullopt},
        {"an empty library",
         [](AIRig& r) {
             // An empty library and an empty folder open the same request as one whose meetings
             // are all off. The meeting is picked in the sheet, so the check itself shows no
             // toast.
             for (const char* id : {"m1", "m2", "m3"}) r.rig.store->deleteMeeting(id);
         },
         AskScope::allMeetings(), false, "Choose a meeting", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIRig r;
        if (c.arrange) c.arrange(r);
        // Read before requireAI, which may open a request or show a toast. Read afterwards, it
        // would no longer show what a caller sees who only checks.
        const bool allowedBefore = aiAccessOf(r.model()).isAIAllowed(c.scope);
        EXPECT_EQ(aiAccessOf(r.model()).requireAI(c.scope, askReason), c.allowed);
        // The side-effect-free check agrees.
        EXPECT_EQ(allowedBefore, c.allowed);
        const auto& request = aiAccessOf(r.model()).aiAccessRequest.get();
        // Turns the optional request into an optional title, so a single comparison covers both
        // "no request" and "a request with this title".
        EXPECT_EQ(request ? std::optional(request->title) : std::nullopt, c.requestTitle);
        if (request) {
            EXPECT_EQ(request->reason, askReason);
            // A folder or the whole library stays the target as it is, since the user has yet to
            // choose a meeting. A scope for one meeting or the live one is left out of this check.
            if (c.scope.isAcrossMeetings()) {
                EXPECT_EQ(request->target, Target{Target::Scope{c.scope}});
            }
        }
        EXPECT_EQ(toastsOf(r.model()).toast(), c.toast);
    }
}

// With the flag off, a change opens a request titled after its target; with the flag on, it takes
// effect at once. A scope opens a request even when one of its meetings is on, because a scope's
// flag reads off.
TEST(AppModelAIAccessRequests, RequestChangeTurnsOffAtOnceOrAsksWithTheTargetsTitle) {
    struct Case {
        const char* name;
        std::function<void(AIRig&)> arrange;
        // Left empty, the model falls back to the target of the current screen. This is how a
        // switch can be used without naming what it belongs to.
        std::optional<Target> target;
        std::optional<std::string> title;  // none: turned off
    };
    const std::vector<Case> cases = {
        {"the detail screen's meeting, off",
         [](AIRig& r) {
             Staging::set(navigationOf(r.model()).screen, Screen::detail("m2", DetailTab::summary));
         },
         std::nullopt, "Retro"},
        {"a scope", {}, Target{Target::Scope{AskScope::allMeetings()}}, "Choose a meeting"},
        {"a scope even with a meeting on", [](AIRig& r) { r.rig.store->setAIAllowed("m1", true); },
         Target{Target::Scope{AskScope::folder("f1")}}, "Choose a meeting"},
        {"the next recording (home, idle)", {}, std::nullopt, "Your next meeting"},
        {"the recording", [](AIRig& r) { r.enter(Session::recording); }, std::nullopt,
         "Design review"},
        {"new meetings", {}, Target{Target::NewMeetings{}}, "New meetings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIRig r;
        if (c.arrange) c.arrange(r);
        aiAccessOf(r.model()).requestAIChange(c.target, "");
        const auto& request = aiAccessOf(r.model()).aiAccessRequest.get();
        // Fatal on failure, since the checks below read through the optional.
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->title, *c.title);
        EXPECT_EQ(request->reason, "");
        // The request is stamped with the consent generation current when it opens. Confirming for
        // the live or next recording depends on that stamp still matching, as the confirm matrix
        // below shows.
        EXPECT_EQ(request->liveGeneration, AppModelTesting::liveAIConsentGeneration(r.model()));
        // For an empty target the expected one is worked out again, which is sound because opening
        // a request does not change the screen or the session.
        EXPECT_EQ(request->target, c.target.value_or(aiAccessOf(r.model()).currentAITarget()));
        EXPECT_EQ(aiAccessOf(r.model()).aiConsentProgress.get(), 0.0);
    }

    // With AI on: off at once, no sheet.
    AIRig r;
    r.rig.store->setAIAllowed("m1", true);
    // Shows m1, whose AI is on, so that the empty target in the next call resolves to a meeting
    // that can be turned off.
    Staging::set(navigationOf(r.model()).screen, Screen::detail("m1", DetailTab::summary));
    aiAccessOf(r.model()).requestAIChange(std::nullopt, "");
    EXPECT_FALSE(aiAccessOf(r.model()).aiAccessRequest.get().has_value());
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
    EXPECT_EQ(r.toast(), offText);

    // A meeting deleted meanwhile: the toast, no request.
    aiAccessOf(r.model()).requestAIChange(Target{Target::Meeting{"gone"}}, "");
    EXPECT_FALSE(aiAccessOf(r.model()).aiAccessRequest.get().has_value());
    // This text replaces the one from turning off just before, so it must come from the second
    // call.
    EXPECT_EQ(r.toast(), "This meeting no longer exists.");
    EXPECT_EQ(toastsOf(r.model()).toastKind(), ToastKind::failure);
}

// A second request takes the place of the first and starts from nothing: a new id, the slide at 0
// and no problem text. Consent slid for one meeting can therefore not be spent on another.
TEST(AppModelAIAccessRequests, ASecondRequestReplacesTheFirstWhoseIDNoLongerConfirms) {
    AIRig r;
    AppModel& model = r.model();
    // The first request is slid to its end and could be confirmed at this point. What stops it
    // later is its replacement and not an unfinished slide.
    const std::string first = r.slidRequest({Target::Meeting{"m1"}});
    Staging::set(aiAccessOf(model).aiConsentProblem, std::string("left over"));
    // The second request is opened through the check before sending, not through requestAIChange.
    // Either way in has to replace what was pending.
    EXPECT_TRUE(aiAccessOf(model).requireAI(AskScope::meeting("m2"), askReason) == false);
    ASSERT_TRUE(aiAccessOf(model).aiAccessRequest.get().has_value());
    const std::string second = aiAccessOf(model).aiAccessRequest.get()->id;
    EXPECT_NE(first, second);
    // Fresh upper-case UUIDs.
    EXPECT_EQ(second.size(), 36u);
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all. Digits and
    // hyphens pass this test, and just a lower-case letter fails it.
    for (char ch : second) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << second;
    EXPECT_EQ(aiAccessOf(model).aiConsentProgress.get(), 0.0);
    EXPECT_EQ(aiAccessOf(model).aiConsentProblem.get(), std::nullopt);
    // Completes the slide for the request now open. With the slide at 1.0, the refusal in the next
    // line can only come from the old id.
    aiAccessOf(model).updateAIConsentSlide(1.0);
    EXPECT_FALSE(aiAccessOf(model).confirmAIConsent(first));
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
    // The refused attempt with the old id must not use up or drop the current request, which still
    // confirms here.
    EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(second));
    EXPECT_TRUE(r.rig.store->isAIAllowed("m2"));
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
}

// Covers the slide in three steps: how updates are clamped, where a release snaps to, and that
// confirming needs exactly the end position.
TEST(AppModelAIAccessSlide, ClampsSnapsAndConfirmsOnlyAtTheEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double given;
        double progress;
    };
    // Finite values are clamped to the range from 0 to 1, so 1.7 becomes 1.0. Infinity is not
    // clamped: it goes to 0 like NaN, so a broken measurement cannot count as a completed slide.
    const Case updates[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.5, 0.5},
                            {inf, 0.0}, {-inf, 0.0}, {std::nan(""), 0.0}};
    for (const Case& c : updates) {
        AIRig r;
        aiAccessOf(r.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
        // Moves off the start first. Several cases expect 0.0, which would prove nothing if the
        // slide had been there all along.
        aiAccessOf(r.model()).updateAIConsentSlide(0.3);
        aiAccessOf(r.model()).updateAIConsentSlide(c.given);
        EXPECT_EQ(aiAccessOf(r.model()).aiConsentProgress.get(), c.progress) << c.given;
    }
    {
        AIRig r;
        ContractKit::ChangeCounter<AppModel> counter(r.model());
        // With no request open the update is ignored. The counter's total also shows that nothing
        // was announced on any topic.
        aiAccessOf(r.model()).updateAIConsentSlide(0.5);  // no request
        EXPECT_EQ(aiAccessOf(r.model()).aiConsentProgress.get(), 0.0);
        EXPECT_EQ(counter.total(), 0u);
    }
    // The boundary of 0.95 belongs to the end: 0.95 snaps to 1.0 and 0.9499 falls back to 0.0.
    // Each release leaves the slide at one end and never in between.
    const Case finishes[] = {{0.95, 1.0}, {0.9499, 0.0}, {1.0, 1.0}, {0.2, 0.0}};
    for (const Case& c : finishes) {
        AIRig r;
        aiAccessOf(r.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
        aiAccessOf(r.model()).updateAIConsentSlide(c.given);
        aiAccessOf(r.model()).finishAIConsentSlide();
        EXPECT_EQ(aiAccessOf(r.model()).aiConsentProgress.get(), c.progress) << c.given;
    }

    AIRig r;
    AppModel& model = r.model();
    aiAccessOf(model).requestAIChange(Target{Target::NewMeetings{}}, "");
    const std::string id = aiAccessOf(model).aiAccessRequest.get()->id;
    aiAccessOf(model).updateAIConsentSlide(0.99);
    // At 0.99 the slide would snap to the end, but it has not been released, so confirming is
    // refused. The refusal is silent: request, position and toast stay as they were.
    EXPECT_FALSE(aiAccessOf(model).confirmAIConsent(id));
    EXPECT_FALSE(newMeetingsAIOnOf(model));
    EXPECT_TRUE(aiAccessOf(model).aiAccessRequest.get().has_value());
    EXPECT_EQ(aiAccessOf(model).aiConsentProgress.get(), 0.99);
    EXPECT_EQ(toastsOf(model).toast(), std::nullopt);
    // Releasing at 0.99 moves the slide to 1.0, and the same id that was just refused now
    // confirms.
    aiAccessOf(model).finishAIConsentSlide();
    EXPECT_TRUE(aiAccessOf(model).confirmAIConsent(id));
    EXPECT_TRUE(newMeetingsAIOnOf(model));
}

// A stored meeting and the new-meetings switch confirm whatever the session does. The next
// recording needs an idle session and the live one a recording or paused session, both with the
// generation unchanged. A scope never confirms, but its request stays open.
TEST(AppModelAIAccessConfirm, TargetSessionAndGenerationDecideTheOutcome) {
    // Tells the two kinds of refusal apart. A stale request is dropped with a toast, while one for
    // a scope is kept, so that a meeting can still be chosen.
    enum class Kept { dropped, kept };
    struct Case {
        Target target;
        Session session;
        // True when a recording boundary passes between the slide and the confirmation. The target
        // may still look right then: a live request made in one recording must not give consent
        // for another.
        bool generationChanged;
        bool result;
        std::optional<std::string> toast;
        Kept request;
    };
    const Target meeting{Target::Meeting{"m1"}};
    const Target scope{Target::Scope{AskScope::folder("f1")}};
    const Target next{Target::NextRecording{}};
    const Target live{Target::Live{}};
    const Target fresh{Target::NewMeetings{}};
    const std::string meetingOn = "AI enabled for this meeting";
    const std::vector<Case> cases = {
        {meeting, Session::idle, false, true, meetingOn, Kept::dropped},
        {meeting, Session::recording, true, true, meetingOn, Kept::dropped},
        {meeting, Session::finishing, true, true, meetingOn, Kept::dropped},
        {scope, Session::idle, false, false, std::nullopt, Kept::kept},
        {scope, Session::recording, true, false, std::nullopt, Kept::kept},
        {fresh, Session::idle, false, true, "AI enabled for new meetings", Kept::dropped},
        {fresh, Session::paused, true, true, "AI enabled for new meetings", Kept::dropped},
        {next, Session::idle, false, true, "AI enabled for the next meeting", Kept::dropped},
        {next, Session::idle, true, false, staleText, Kept::dropped},
        {next, Session::recording, false, false, staleText, Kept::dropped},
        {next, Session::finishing, false, false, staleText, Kept::dropped},
        {live, Session::recording, false, true, meetingOn, Kept::dropped},
        {live, Session::paused, false, true, meetingOn, Kept::dropped},
        {live, Session::recording, true, false, staleText, Kept::dropped},
        {live, Session::idle, false, false, staleText, Kept::dropped},
        {live, Session::finishing, false, false, staleText, Kept::dropped},
    };
    for (const Case& c : cases) {
        AIRig r;
        AppModel& model = r.model();
        SCOPED_TRACE(std::string(sessionName(c.session)) + (c.generationChanged ? ", later" : "") +
                     " target index " + std::to_string(c.target.kind.index()));
        // The session is entered before the request is made, so the request carries the generation
        // current at that point. Just the boundary below can make it stale.
        r.enter(c.session);
        const std::string id = r.slidRequest(c.target);
        // Read before the boundary and the confirmation, as the value that a refusal has to leave
        // in place.
        const bool nextBefore = r.rig.live->aiEnabled();
        if (c.generationChanged) r.aiRecordingBoundary();
        EXPECT_EQ(aiAccessOf(model).confirmAIConsent(id), c.result);
        EXPECT_EQ(toastsOf(model).toast(), c.toast);
        EXPECT_EQ(aiAccessOf(model).aiAccessRequest.get().has_value(), c.request == Kept::kept);
        // The kept request also keeps its completed slide, so the user need not repeat it after
        // choosing a meeting.
        if (c.request == Kept::kept) {
            EXPECT_EQ(aiAccessOf(model).aiConsentProgress.get(), 1.0);
        }
        if (!c.result && c.target != fresh && c.target != meeting) {
            // Nothing changed for the recording.
            EXPECT_EQ(r.rig.live->aiEnabled(), nextBefore);
        }
        // Reads back through the same target that was confirmed: the store's flag for a meeting,
        // the session's for the live or next recording, the switch for new meetings.
        if (c.result) {
            EXPECT_TRUE(aiAccessOf(model).aiEnabled(c.target));
        }
    }
}

// Here the request is removed when the recording starts, whereas the matrix above leaves it open
// and lets it go stale. With no request to match, the old id does nothing and shows no toast, not
// even the stale text.
TEST(AppModelAIAccessConfirm, ARecordingStartDropsTheRequestSoItsIDConfirmsNothing) {
    AIRig r;
    AppModel& model = r.model();
    const std::string id = r.slidRequest({Target::NextRecording{}});
    // As the recording's start will: the request goes.
    r.aiRecordingBoundary();
    aiAccessOf(model).cancelAIConsent();
    r.rig.live->start();
    EXPECT_FALSE(aiAccessOf(model).confirmAIConsent(id));
    EXPECT_EQ(toastsOf(model).toast(), std::nullopt);
    // Consent slid for the next recording but never confirmed must not reach the one that has just
    // started.
    EXPECT_FALSE(r.rig.live->aiEnabled());
}

}  // namespace
