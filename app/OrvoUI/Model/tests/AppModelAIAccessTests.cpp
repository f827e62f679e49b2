// AI access on the application model over the kit's fakes: the target of
// each screen, the flags per target, the checks before sending, consent
// requests and their slide, the confirm matrix over the session's states, the
// writes with their failures and texts, and the revision snapshots.

#include "OrvoUI/Model/AgentSession.h"
#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelAIAccess.h"
#include "OrvoUI/Model/AppModelAsk.h"
#include "OrvoUI/Model/AppModelContext.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelService.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using AITopic = AppModel::Topic;
using Target = AIAccessTarget;

namespace {

const std::string offText = "AI off \u00B7 nothing more is sent";
const std::string staleText = "The recording changed. Review AI access again.";
const std::string meetingWriteText =
    "Couldn\u2019t save AI access. The meeting may have been deleted. Try again or cancel.";
const std::string recordingWriteText = "Couldn\u2019t save AI access. Try again or cancel.";
const std::string askReason = "Your question stays in the composer. Send it after enabling AI.";

enum class Session { idle, recording, paused, finishing };

const char* sessionName(Session session) {
    switch (session) {
        case Session::idle:
            return "idle";
        case Session::recording:
            return "recording";
        case Session::paused:
            return "paused";
        case Session::finishing:
            return "finishing";
    }
    return "";
}

// A library of three meetings: "m1" and "m2" in the workspace "f1", "m3"
// unfiled; the workspace "f2" is empty. AI is off everywhere.
struct AIRig {
    AppModelTesting rig;

    AIRig() {
        rig.store->addFolder(MeetingFolder{"f1", "Clients", std::nullopt, std::nullopt, 0});
        rig.store->addFolder(MeetingFolder{"f2", "Empty", std::nullopt, std::nullopt, 1});
        addMeeting("m1", "Planning", "f1");
        addMeeting("m2", "Retro", "f1");
        addMeeting("m3", "Standup", std::nullopt);
        rig.live->setTitle("Design review");
        rig.executor.runQueued();
    }

    void addMeeting(const std::string& id, const std::string& title,
                    std::optional<std::string> folderID) {
        Meeting meeting;
        meeting.id = id;
        meeting.title = title;
        meeting.folderID = std::move(folderID);
        rig.store->addMeeting(meeting);
    }

    AppModel& model() { return *rig; }

    // As the recording's start or completion will: a new generation and a
    // "live" revision, with the session in the state asked for.
    void enter(Session session) {
        if (session == Session::idle) return;
        aiRecordingBoundary();
        rig.live->start();
        if (session == Session::paused) rig.live->pause();
        if (session == Session::finishing) {
            rig.live->stop();
            rig->isFinishing.set(true);
        }
    }
    void aiRecordingBoundary() {
        AppModelTesting::liveAIConsentGeneration(*rig) += 1;
        AppModelTesting::aiAccessRevisions(*rig)["live"] += 1;
    }

    // A pending request for the target, fully slid.
    std::string slidRequest(const Target& target) {
        rig->aiAccess().requestAIChange(target, "");
        EXPECT_TRUE(rig->aiAccess().aiAccessRequest.get().has_value());
        const std::string id =
            rig->aiAccess().aiAccessRequest.get() ? rig->aiAccess().aiAccessRequest.get()->id : "";
        rig->aiAccess().updateAIConsentSlide(1.0);
        return id;
    }
    std::string toast() { return rig->toasts().toast().value_or("<none>"); }
};

std::vector<std::string> aiMeetingIDs(const std::vector<Meeting>& meetings) {
    std::vector<std::string> ids;
    for (const auto& meeting : meetings) ids.push_back(meeting.id);
    return ids;
}

TEST(AppModelAIAccessTarget, FollowsTheScreenTheAskScopeAndTheSession) {
    struct Case {
        const char* name;
        std::function<void(AIRig&)> arrange;
        Target expected;
    };
    const std::vector<Case> cases = {
        {"a detail screen",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen::detail("m2", DetailTab::transcript));
         },
         {Target::Meeting{"m2"}}},
        {"a detail screen while recording",
         [](AIRig& r) {
             r.enter(Session::recording);
             r.model().navigation().screen.set(Screen::detail("m1", DetailTab::summary));
         },
         {Target::Meeting{"m1"}}},
        {"ask, a workspace",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen{Screen::Kind::ask});
             r.model().ask().askFolderID.set(std::string("f1"));
         },
         {Target::Scope{AskScope::folder("f1")}}},
        {"ask, all meetings",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen{Screen::Kind::ask});
             r.model().ask().askAllMeetings.set(true);
         },
         {Target::Scope{AskScope::allMeetings()}}},
        {"ask, the chosen meeting",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen{Screen::Kind::ask});
             r.model().ask().askMeetingID.set(std::string("m3"));
         },
         {Target::Meeting{"m3"}}},
        {"ask, a gone workspace falls back to the library's first meeting",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen{Screen::Kind::ask});
             r.model().ask().askFolderID.set(std::string("gone"));
         },
         {Target::Meeting{"m1"}}},
        {"ask with no scope (empty library), recording",
         [](AIRig& r) {
             for (const char* id : {"m1", "m2", "m3"}) r.rig.store->deleteMeeting(id);
             r.model().navigation().screen.set(Screen{Screen::Kind::ask});
             r.model().ask().askAllMeetings.set(true);
             r.enter(Session::recording);
         },
         {Target::Live{}}},
        {"ask with no scope (empty library), idle",
         [](AIRig& r) {
             for (const char* id : {"m1", "m2", "m3"}) r.rig.store->deleteMeeting(id);
             r.model().navigation().screen.set(Screen{Screen::Kind::ask});
         },
         {Target::NextRecording{}}},
        {"home, idle", [](AIRig&) {}, {Target::NextRecording{}}},
        {"home, recording", [](AIRig& r) { r.enter(Session::recording); }, {Target::Live{}}},
        {"meetings, paused",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen{Screen::Kind::meetings});
             r.enter(Session::paused);
         },
         {Target::Live{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIRig r;
        c.arrange(r);
        EXPECT_EQ(r.model().aiAccess().currentAITarget(), c.expected);
    }
}

TEST(AppModelAIAccessTarget, FlagsAndCoveredMeetingsPerTarget) {
    AIRig r;
    AppModel& model = r.model();
    r.rig.store->setAIAllowed("m2", true);
    r.rig.live->setAIEnabled(true);
    model.newMeetingsAIOn.set(false);  // equal: the session's flag stays
    struct Case {
        const char* name;
        Target target;
        bool enabled;
    };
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
        EXPECT_EQ(model.aiAccess().aiEnabled(c.target), c.enabled) << c.name;

    using IDs = std::vector<std::string>;
    EXPECT_EQ(aiMeetingIDs(model.aiAccess().aiAccessMeetings(AskScope::meeting("m3"))), IDs{"m3"});
    EXPECT_EQ(aiMeetingIDs(model.aiAccess().aiAccessMeetings(AskScope::meeting("gone"))), IDs{});
    // AI-off meetings are listed too: the sheet's picker offers them.
    EXPECT_EQ(aiMeetingIDs(model.aiAccess().aiAccessMeetings(AskScope::folder("f1"))),
              (IDs{"m1", "m2"}));
    EXPECT_EQ(aiMeetingIDs(model.aiAccess().aiAccessMeetings(AskScope::folder("f2"))), IDs{});
    EXPECT_EQ(aiMeetingIDs(model.aiAccess().aiAccessMeetings(AskScope::allMeetings())),
              (IDs{"m1", "m2", "m3"}));
    r.enter(Session::recording);
    EXPECT_EQ(aiMeetingIDs(model.aiAccess().aiAccessMeetings(AskScope::live())), IDs{});
}

TEST(AppModelAIAccessChecks, RequireAIAllowsAsksOrExplains) {
    struct Case {
        const char* name;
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
             for (const char* id : {"m1", "m2", "m3"}) r.rig.store->deleteMeeting(id);
         },
         AskScope::allMeetings(), false, "Choose a meeting", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIRig r;
        if (c.arrange) c.arrange(r);
        const bool allowedBefore = r.model().aiAccess().isAIAllowed(c.scope);
        EXPECT_EQ(r.model().aiAccess().requireAI(c.scope, askReason), c.allowed);
        // The side-effect-free check agrees.
        EXPECT_EQ(allowedBefore, c.allowed);
        const auto& request = r.model().aiAccess().aiAccessRequest.get();
        EXPECT_EQ(request ? std::optional(request->title) : std::nullopt, c.requestTitle);
        if (request) {
            EXPECT_EQ(request->reason, askReason);
            if (c.scope.isAcrossMeetings()) {
                EXPECT_EQ(request->target, Target{Target::Scope{c.scope}});
            }
        }
        EXPECT_EQ(r.model().toasts().toast(), c.toast);
    }
}

TEST(AppModelAIAccessRequests, RequestChangeTurnsOffAtOnceOrAsksWithTheTargetsTitle) {
    struct Case {
        const char* name;
        std::function<void(AIRig&)> arrange;
        std::optional<Target> target;
        std::optional<std::string> title;  // none: turned off
    };
    const std::vector<Case> cases = {
        {"the detail screen's meeting, off",
         [](AIRig& r) {
             r.model().navigation().screen.set(Screen::detail("m2", DetailTab::summary));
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
        r.model().aiAccess().requestAIChange(c.target, "");
        const auto& request = r.model().aiAccess().aiAccessRequest.get();
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->title, *c.title);
        EXPECT_EQ(request->reason, "");
        EXPECT_EQ(request->liveGeneration, AppModelTesting::liveAIConsentGeneration(r.model()));
        EXPECT_EQ(request->target, c.target.value_or(r.model().aiAccess().currentAITarget()));
        EXPECT_EQ(r.model().aiAccess().aiConsentProgress.get(), 0.0);
    }

    // With AI on: off at once, no sheet.
    AIRig r;
    r.rig.store->setAIAllowed("m1", true);
    r.model().navigation().screen.set(Screen::detail("m1", DetailTab::summary));
    r.model().aiAccess().requestAIChange(std::nullopt, "");
    EXPECT_FALSE(r.model().aiAccess().aiAccessRequest.get().has_value());
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
    EXPECT_EQ(r.toast(), offText);

    // A meeting deleted meanwhile: the toast, no request.
    r.model().aiAccess().requestAIChange(Target{Target::Meeting{"gone"}}, "");
    EXPECT_FALSE(r.model().aiAccess().aiAccessRequest.get().has_value());
    EXPECT_EQ(r.toast(), "This meeting no longer exists.");
    EXPECT_EQ(r.model().toasts().toastKind(), ToastKind::failure);
}

TEST(AppModelAIAccessRequests, ASecondRequestReplacesTheFirstWhoseIDNoLongerConfirms) {
    AIRig r;
    AppModel& model = r.model();
    const std::string first = r.slidRequest({Target::Meeting{"m1"}});
    model.aiAccess().aiConsentProblem.set(std::string("left over"));
    EXPECT_TRUE(model.aiAccess().requireAI(AskScope::meeting("m2"), askReason) == false);
    ASSERT_TRUE(model.aiAccess().aiAccessRequest.get().has_value());
    const std::string second = model.aiAccess().aiAccessRequest.get()->id;
    EXPECT_NE(first, second);
    // Fresh upper-case UUIDs.
    EXPECT_EQ(second.size(), 36u);
    for (char ch : second) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << second;
    EXPECT_EQ(model.aiAccess().aiConsentProgress.get(), 0.0);
    EXPECT_EQ(model.aiAccess().aiConsentProblem.get(), std::nullopt);
    model.aiAccess().updateAIConsentSlide(1.0);
    EXPECT_FALSE(model.aiAccess().confirmAIConsent(first));
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
    EXPECT_TRUE(model.aiAccess().confirmAIConsent(second));
    EXPECT_TRUE(r.rig.store->isAIAllowed("m2"));
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
}

TEST(AppModelAIAccessSlide, ClampsSnapsAndConfirmsOnlyAtTheEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double given;
        double progress;
    };
    const Case updates[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.5, 0.5},
                            {inf, 0.0}, {-inf, 0.0}, {std::nan(""), 0.0}};
    for (const Case& c : updates) {
        AIRig r;
        r.model().aiAccess().requestAIChange(Target{Target::NewMeetings{}}, "");
        r.model().aiAccess().updateAIConsentSlide(0.3);
        r.model().aiAccess().updateAIConsentSlide(c.given);
        EXPECT_EQ(r.model().aiAccess().aiConsentProgress.get(), c.progress) << c.given;
    }
    {
        AIRig r;
        ContractKit::ChangeCounter<AppModel> counter(r.model());
        r.model().aiAccess().updateAIConsentSlide(0.5);  // no request
        EXPECT_EQ(r.model().aiAccess().aiConsentProgress.get(), 0.0);
        EXPECT_EQ(counter.total(), 0u);
    }
    const Case finishes[] = {{0.95, 1.0}, {0.9499, 0.0}, {1.0, 1.0}, {0.2, 0.0}};
    for (const Case& c : finishes) {
        AIRig r;
        r.model().aiAccess().requestAIChange(Target{Target::NewMeetings{}}, "");
        r.model().aiAccess().updateAIConsentSlide(c.given);
        r.model().aiAccess().finishAIConsentSlide();
        EXPECT_EQ(r.model().aiAccess().aiConsentProgress.get(), c.progress) << c.given;
    }

    AIRig r;
    AppModel& model = r.model();
    model.aiAccess().requestAIChange(Target{Target::NewMeetings{}}, "");
    const std::string id = model.aiAccess().aiAccessRequest.get()->id;
    model.aiAccess().updateAIConsentSlide(0.99);
    EXPECT_FALSE(model.aiAccess().confirmAIConsent(id));
    EXPECT_FALSE(model.newMeetingsAIOn.get());
    EXPECT_TRUE(model.aiAccess().aiAccessRequest.get().has_value());
    EXPECT_EQ(model.aiAccess().aiConsentProgress.get(), 0.99);
    EXPECT_EQ(model.toasts().toast(), std::nullopt);
    model.aiAccess().finishAIConsentSlide();
    EXPECT_TRUE(model.aiAccess().confirmAIConsent(id));
    EXPECT_TRUE(model.newMeetingsAIOn.get());
}

TEST(AppModelAIAccessConfirm, TargetSessionAndGenerationDecideTheOutcome) {
    enum class Kept { dropped, kept };
    struct Case {
        Target target;
        Session session;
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
        r.enter(c.session);
        const std::string id = r.slidRequest(c.target);
        const bool nextBefore = r.rig.live->aiEnabled();
        if (c.generationChanged) r.aiRecordingBoundary();
        EXPECT_EQ(model.aiAccess().confirmAIConsent(id), c.result);
        EXPECT_EQ(model.toasts().toast(), c.toast);
        EXPECT_EQ(model.aiAccess().aiAccessRequest.get().has_value(), c.request == Kept::kept);
        if (c.request == Kept::kept) {
            EXPECT_EQ(model.aiAccess().aiConsentProgress.get(), 1.0);
        }
        if (!c.result && c.target != fresh && c.target != meeting) {
            // Nothing changed for the recording.
            EXPECT_EQ(r.rig.live->aiEnabled(), nextBefore);
        }
        if (c.result) {
            EXPECT_TRUE(model.aiAccess().aiEnabled(c.target));
        }
    }
}

TEST(AppModelAIAccessConfirm, ARecordingStartDropsTheRequestSoItsIDConfirmsNothing) {
    AIRig r;
    AppModel& model = r.model();
    const std::string id = r.slidRequest({Target::NextRecording{}});
    // As the recording's start will: the request goes.
    r.aiRecordingBoundary();
    model.aiAccess().cancelAIConsent();
    r.rig.live->start();
    EXPECT_FALSE(model.aiAccess().confirmAIConsent(id));
    EXPECT_EQ(model.toasts().toast(), std::nullopt);
    EXPECT_FALSE(r.rig.live->aiEnabled());
}

TEST(AppModelAIAccessApply, ARefusedWriteKeepsTheRequestAndRetryingSucceeds) {
    struct Case {
        const char* name;
        Session session;
        Target target;
        bool on;
        std::string problem;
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
        if (!c.on) {
            r.rig.store->setAIAllowed("m1", true);
            r.rig.live->setAIEnabled(true);
        }
        const auto revisions = AppModelTesting::aiAccessRevisions(model);
        r.rig.store->failWrites = true;
        std::string id;
        if (c.on) {
            id = r.slidRequest(c.target);
            EXPECT_FALSE(model.aiAccess().confirmAIConsent(id));
            ASSERT_TRUE(model.aiAccess().aiAccessRequest.get().has_value());
            EXPECT_EQ(model.aiAccess().aiAccessRequest.get()->id, id);
            EXPECT_EQ(model.aiAccess().aiConsentProgress.get(), 1.0);
        } else {
            model.aiAccess().requestAIChange(c.target, "");
        }
        EXPECT_EQ(model.aiAccess().aiConsentProblem.get(), c.problem);
        EXPECT_EQ(model.toasts().toast(), c.toast);
        EXPECT_EQ(AppModelTesting::aiAccessRevisions(model), revisions);
        EXPECT_EQ(r.rig.store->isAIAllowed("m1"), !c.on);
        EXPECT_EQ(r.rig.live->aiEnabled(), !c.on);

        r.rig.store->failWrites = false;
        if (c.on) {
            EXPECT_TRUE(model.aiAccess().confirmAIConsent(id));
        } else {
            model.aiAccess().requestAIChange(c.target, "");
        }
        EXPECT_EQ(model.aiAccess().aiConsentProblem.get(), std::nullopt);
        EXPECT_FALSE(model.aiAccess().aiAccessRequest.get().has_value());
        EXPECT_EQ(r.rig.store->isAIAllowed("m1"), c.on);
        if (c.session != Session::idle) {
            EXPECT_EQ(r.rig.live->aiEnabled(), c.on);
        }
    }
}

TEST(AppModelAIAccessApply, OffForAStoredMeetingDeletesItsContextWithThePlainText) {
    AIRig r;
    AppModel& model = r.model();
    r.rig.store->setAIAllowed("m2", true);
    for (const char* id : {"c1", "c2"}) {
        ASSERT_TRUE(r.rig.store->saveMeetingContext(
            AttachedContext::Item{.id = id, .name = id, .text = "notes"}, "m2"));
    }
    r.rig.store->contextCalls.clear();
    model.aiAccess().requestAIChange(Target{Target::Meeting{"m2"}}, "");
    EXPECT_EQ(r.rig.store->contextCalls,
              (std::vector<std::string>{"delete m2 c1", "delete m2 c2"}));
    EXPECT_TRUE(r.rig.store->meetingContext("m2").empty());
    EXPECT_EQ(r.toast(), offText);
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model),
              (std::map<std::string, std::int64_t>{{"meeting.m2", 1}}));
}

TEST(AppModelAIAccessApply, TheRecordedMeetingTurnedOnCountsItsCounterTwice) {
    AIRig r;
    AppModel& model = r.model();
    r.enter(Session::recording);
    r.rig.live->setRecordedMeetingID("m1");
    const std::string id = r.slidRequest({Target::Meeting{"m1"}});
    EXPECT_TRUE(model.aiAccess().confirmAIConsent(id));
    // Once for the write, once when the session's flag follows.
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model)["meeting.m1"], 2);
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model)["live"], 2);
    EXPECT_TRUE(r.rig.live->aiEnabled());
    EXPECT_EQ(r.toast(), "AI enabled for this meeting");
}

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
        r.rig.live->setAIEnabled(true);
        if (c.withNotes) {
            ASSERT_EQ(model.context().addContextNote("Agenda", "budget"), std::nullopt);
        }
        model.aiAccess().requestAIChange(Target{Target::NextRecording{}}, "");
        EXPECT_FALSE(r.rig.live->aiEnabled());
        EXPECT_TRUE(model.context().pendingContext.get().empty());
        EXPECT_EQ(r.toast(), c.toast);
        EXPECT_EQ(AppModelTesting::aiAccessRevisions(model)["live"], 1);
    }
}

TEST(AppModelAIAccessApply, NewMeetingsRecordOneEventPerCallAndFollowWhileIdle) {
    AIRig r;
    AppModel& model = r.model();
    std::vector<bool> stored;
    model.hooks.onNewMeetingsAIChange = [&](bool on) { stored.push_back(on); };
    EXPECT_EQ(model.context().addContextNote("x", "y"), AttachedContext::Problem::aiOff);
    const std::string id = r.slidRequest({Target::NewMeetings{}});
    EXPECT_TRUE(model.aiAccess().confirmAIConsent(id));
    EXPECT_TRUE(model.newMeetingsAIOn.get());
    // Idle: the next recording follows.
    EXPECT_TRUE(r.rig.live->aiEnabled());
    EXPECT_EQ(r.toast(), "AI enabled for new meetings");
    ASSERT_EQ(model.context().addContextNote("Agenda", "budget"), std::nullopt);

    // Off is immediate; the pending context goes with the next recording's AI.
    model.aiAccess().requestAIChange(Target{Target::NewMeetings{}}, "");
    EXPECT_FALSE(model.newMeetingsAIOn.get());
    EXPECT_FALSE(r.rig.live->aiEnabled());
    EXPECT_TRUE(model.context().pendingContext.get().empty());
    EXPECT_EQ(r.toast(), offText);

    // An unchanged value is still one event, and nothing to store.
    const std::string again = r.slidRequest({Target::NewMeetings{}});
    model.newMeetingsAIOn.set(true);
    EXPECT_TRUE(model.aiAccess().confirmAIConsent(again));
    EXPECT_EQ(stored, (std::vector<bool>{true, false, true}));
    using Event = OrvoAnalytics::AnalyticsEvent;
    const auto toggle = [](bool on) {
        return Event{Event::SettingsChanged{Event::SettingChange{
            Event::SettingChange::Toggle{Event::ToggleSetting::aiFeatures, on}}}};
    };
    EXPECT_EQ(r.rig.analytics->events(),
              (std::vector<Event>{toggle(true), toggle(false), toggle(true)}));

    // While recording the session keeps its own flag.
    r.enter(Session::recording);
    model.newMeetingsAIOn.set(false);
    EXPECT_TRUE(r.rig.live->aiEnabled());
}

TEST(AppModelAIAccessSnapshots, CountersGrowOnlyWhereAccessChanged) {
    AIRig r;
    AppModel& model = r.model();
    using Snapshot = std::map<std::string, std::int64_t>;
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 0}}));
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::folder("f1")),
              (Snapshot{{"m1", 0}, {"m2", 0}}));

    r.enter(Session::recording);
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 1}}));
    model.aiAccess().setMeetingAI(true);
    model.aiAccess().setMeetingAI(true);  // no change of the flag: no count
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 2}}));
    model.aiAccess().setMeetingAI(false);
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 3}}));

    const std::string id = r.slidRequest({Target::Meeting{"m2"}});
    EXPECT_TRUE(model.aiAccess().confirmAIConsent(id));
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::folder("f1")),
              (Snapshot{{"m1", 0}, {"m2", 1}}));
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::meeting("m2")),
              (Snapshot{{"m2", 1}}));
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::allMeetings()),
              (Snapshot{{"m1", 0}, {"m2", 1}, {"m3", 0}}));
    EXPECT_EQ(model.aiAccess().aiPermissionSnapshot(AskScope::live()), (Snapshot{{"live", 3}}));
}

TEST(AppModelAIAccessCore, SetMeetingAIAndPrivacyConfirmDropThePendingRequest) {
    AIRig r;
    AppModel& model = r.model();
    model.aiAccess().setPrivacyConfirm(true);
    EXPECT_TRUE(model.aiAccess().privacyConfirm());
    EXPECT_EQ(model.aiAccess().aiAccessRequest.get()->title, "Your next meeting");
    model.aiAccess().updateAIConsentSlide(0.5);
    model.aiAccess().setPrivacyConfirm(false);
    EXPECT_FALSE(model.aiAccess().privacyConfirm());
    EXPECT_EQ(model.aiAccess().aiConsentProgress.get(), 0.0);

    r.rig.live->setRecordedMeetingID("m3");
    model.aiAccess().requestAIChange(Target{Target::Meeting{"m1"}}, "");
    model.aiAccess().aiConsentProblem.set(std::string("stale"));
    model.aiAccess().setMeetingAI(true);
    EXPECT_FALSE(model.aiAccess().aiAccessRequest.get().has_value());
    EXPECT_EQ(model.aiAccess().aiConsentProblem.get(), std::nullopt);
    EXPECT_EQ(AppModelTesting::aiAccessRevisions(model),
              (std::map<std::string, std::int64_t>{{"live", 1}, {"meeting.m3", 1}}));
}

TEST(AppModelAIAccessObservation, TopicsAreAnnouncedOnlyOnRealChange) {
    AIRig r;
    AppModel& model = r.model();
    ContractKit::ChangeCounter<AppModel> counter(model);
    model.aiAccess().requestAIChange(Target{Target::NewMeetings{}}, "");
    model.aiAccess().updateAIConsentSlide(0.4);
    model.aiAccess().updateAIConsentSlide(0.4);
    model.aiAccess().finishAIConsentSlide();
    model.aiAccess().finishAIConsentSlide();
    EXPECT_EQ(counter.of(AITopic::aiAccessRequest), 1u);
    EXPECT_EQ(counter.of(AITopic::aiConsentProgress), 2u);  // 0.4, then 0
    EXPECT_EQ(counter.of(AITopic::aiConsentProblem), 0u);
    counter.reset();

    // The derived topic, once per burst that changed a flag.
    r.rig.store->setAIEnabled(true, "m1");
    r.rig.live->setAIEnabled(true);
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AITopic::aiEnabled), 1u);
    r.rig.store->setAIEnabled(true, "m1");  // unchanged
    r.rig.live->setTitle("Other");
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AITopic::aiEnabled), 1u);
    model.newMeetingsAIOn.set(true);
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AITopic::aiEnabled), 2u);
    // A change undone within one burst is no change.
    r.rig.store->setAIEnabled(false, "m2");
    r.rig.store->setAIEnabled(true, "m2");
    r.rig.store->setAIEnabled(false, "m2");
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AITopic::aiEnabled), 2u);
}

// The library's changes that name their meetings are followed meeting by
// meeting; each is announced exactly when a flag some target reads changed.
TEST(AppModelAIAccessObservation, NamedLibraryChangesAnnounceOnlyWhatChangesAFlag) {
    AIRig r;
    AppModel& model = r.model();
    // The rig seeds its library without a word: read it once.
    emit r.rig.store->changed(MeetingStore::Topic::meetings);
    r.rig.executor.runQueued();
    ContractKit::ChangeCounter<AppModel> counter(model);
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
        counter.reset();
        step.change();
        r.rig.executor.runQueued();
        EXPECT_EQ(counter.of(AITopic::aiEnabled), step.announced) << step.name;
    }
}

// A build without a service: every AI action and sign-in is refused with
// one sentence, and nothing opens or is sent, even for a meeting whose AI
// was on before. The same actions with a service go on as they always did.
TEST(AppModelAIAccess, WithoutAServiceEveryAIActionSaysWhyAndOpensNothing) {
    const std::string refusal = "AI needs an Orvo account on a configured service.";
    using Trigger = AppModelService::AnalyticsEvent::SignInTrigger;
    struct Action {
        const char* name;
        std::function<void(AIRig&)> run;
        // With a service: what opened (a consent request, the sign-in sheet)
        // or what reached the service.
        std::function<bool(AIRig&)> wentOn;
    };
    const auto consent = [](AIRig& r) {
        return r.rig->aiAccess().aiAccessRequest.get().has_value();
    };
    const auto signInSheet = [](AIRig& r) {
        return r.rig->navigation().sheet.get() == SheetKind::of(SheetKind::Kind::signIn);
    };
    const auto asked = [](AIRig& r) { return !r.rig.ask->calls.empty(); };
    const auto summarized = [](AIRig& r) { return !r.rig.store->aiRequests.empty(); };
    const std::vector<Action> actions{
        {"AI on for a meeting",
         [](AIRig& r) { r.model().aiAccess().requestAIChange(Target{Target::Meeting{"m3"}}, ""); },
         consent},
        {"AI on for new meetings",
         [](AIRig& r) { r.model().aiAccess().requestAIChange(Target{Target::NewMeetings{}}, ""); },
         consent},
        {"AI on for the next recording",
         [](AIRig& r) { r.model().aiAccess().requestAIChange({}, ""); }, consent},
        {"a question about a meeting with AI on",
         [](AIRig& r) { r.model().ask().askAboutMeeting("m1", "Who decides?"); }, asked},
        {"a question across the library",
         [](AIRig& r) {
             r.model().ask().askQuestion("What was decided?", AskScope::allMeetings());
         },
         asked},
        {"a question about a meeting with AI off",
         [](AIRig& r) { r.model().ask().askAboutMeeting("m3", "Who decides?"); }, consent},
        {"a summary",
         [](AIRig& r) {
             OrvoRuntime::spawn(r.model().summaries().generateSummary("m1", ""), "summary");
         },
         summarized},
        {"a summary page",
         [](AIRig& r) {
             OrvoRuntime::spawn(r.model().summaries().generateWebSummary("m1", ""), "page");
         },
         summarized},
        {"a summary again", [](AIRig& r) { r.model().summaries().requestRegenerate("m1"); },
         [](AIRig& r) { return r.rig->summaries().summaryGenerationRequest.get().has_value(); }},
        {"the sign-in sheet", [](AIRig& r) { r.model().service().signIn(Trigger::aiPrompt); },
         signInSheet},
        {"a password sign-in",
         [](AIRig& r) {
             r.rig.executor.runUntilDone(r.model().service().signInNow(
                 "me@example.com", "correct horse", Trigger::aiPrompt));
         },
         [](AIRig& r) { return !r.rig.account->signInCalls.empty(); }},
        {"the recording's AI", [](AIRig& r) { r.model().aiAccess().setMeetingAI(true); },
         [](AIRig& r) { return r.rig.live->aiEnabled(); }},
    };
    for (const bool service : {false, true}) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(action.name) + (service ? ", with a service" : ""));
            AIRig r;
            r.rig.store->setAIAllowed("m1", true);
            r.rig->service().noService = !service;
            action.run(r);
            r.rig.executor.runQueued();
            EXPECT_EQ(action.wentOn(r), service);
            while (r.rig.store->heldAICount() > 0) r.rig.store->finishAI();
            r.rig.executor.runQueued();
            if (service) continue;
            EXPECT_EQ(r.rig->toasts().toast(), refusal);
            // Nothing was done, so it does not read as done.
            EXPECT_EQ(r.rig->toasts().toastKind(), ToastKind::failure);
            EXPECT_FALSE(r.rig->aiAccess().aiAccessRequest.get());
            EXPECT_FALSE(r.rig->navigation().sheet.get());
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
        r.rig->service().noService = !service;
        r.model().agent().start("Tidy the notes");
        EXPECT_TRUE(r.model().agent().turns().empty());
        EXPECT_EQ(r.rig->toasts().toast(),
                  service ? std::nullopt
                          : std::optional<std::string>("AI needs an Orvo account on a configured "
                                                       "service."));
    }
}

// Turning AI off needs no service: it sends nothing.
TEST(AppModelAIAccess, WithoutAServiceAIStillTurnsOff) {
    AIRig r;
    r.rig.store->setAIAllowed("m1", true);
    r.rig->service().noService = true;
    r.model().aiAccess().requestAIChange(Target{Target::Meeting{"m1"}}, "");
    EXPECT_FALSE(r.rig.store->isAIAllowed("m1"));
    EXPECT_EQ(r.rig->toasts().toast(), offText);
}

}  // namespace
