// The application model's shell: construction, observation of its fields,
// callback slots and watches, on the contract kit's fakes.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/AskService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using AppModelTopic = AppModelTopic;

namespace {

// The timestamp and speaker are the same on each line built here, so two lines differ only by the
// id and text passed in.
TranscriptLine englishLine(const std::string& id, const std::string& text) {
    return TranscriptLine{id, "00:00:01", "s1", LineLanguage::en, text};
}

// Only the id and title are filled in. The id is what later calls such as setStarred("m1", true)
// use to find the meeting.
Meeting storedMeeting(const std::string& id) {
    Meeting meeting;
    meeting.id = id;
    meeting.title = "Weekly sync";
    return meeting;
}

// Two calls with the same arguments give equal items. The observation test appends such a twin to
// show that an edit in place is announced without a look at what was added.
AttachedContext::Item contextNote(const std::string& id, const std::string& text) {
    AttachedContext::Item item;
    item.id = id;
    item.name = "Note";
    item.text = text;
    return item;
}

}  // namespace

// The services are compared by address, so the test fails if the model were given an equal copy or
// built its own. The rig and the model must share the same objects, because the other tests change
// a service through the rig and expect the model to notice.
TEST(AppModelConstruction, HoldsTheGivenServicesAndStartsWithItsDefaults) {
    AppModelTesting rig(
        {.screen = Screen::detail("m1", DetailTab::transcript), .recordAnalytics = false});
    EXPECT_EQ(&storeOf(*rig), rig.store.get());
    EXPECT_EQ(&liveOf(*rig), rig.live.get());
    EXPECT_EQ(&askServiceOf(*rig), rig.ask.get());
    EXPECT_EQ(&accountOf(*rig), rig.account.get());
    EXPECT_EQ(&updaterOf(*rig), rig.updater.get());
    EXPECT_EQ(&deviceOf(*rig), rig.device.get());
    // 16 GiB in bytes: 16 shifted by 30 is 17,179,869,184. The ULL suffix is needed because that
    // value does not fit in a 32-bit int.
    EXPECT_EQ(environmentOf(*rig).physicalMemory, 16ULL << 30);
    EXPECT_EQ(navigationOf(*rig).screen.get(), Screen::detail("m1", DetailTab::transcript));
    EXPECT_EQ(analyticsOf(*rig).sink(), OrvoAnalytics::NoAnalytics::shared());
    EXPECT_EQ(playerOf(*rig).meetingID(), std::nullopt);
    EXPECT_TRUE(agentOf(*rig).turns().empty());
    EXPECT_FALSE(agentOf(*rig).isAvailable());
    EXPECT_FALSE(newMeetingsAIOnOf(*rig));
    // The toast tests take this default as their undo window: a toast with an undo shown at 3 s
    // closes at 11 s.
    EXPECT_EQ(toastsOf(*rig).undoSeconds.get(), 8.0);
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    EXPECT_EQ(aiAccessOf(*rig).aiConsentProgress.get(), 0.0);
    EXPECT_EQ(aiAccessOf(*rig).aiAccessRequest.get(), std::nullopt);
    EXPECT_TRUE(contextOf(*rig).pendingContext.get().empty());
    EXPECT_EQ(contextOf(*rig).contextReading.get(), 0);
    EXPECT_EQ(AppModelTesting::liveAIConsentGeneration(*rig), 0);
    EXPECT_TRUE(AppModelTesting::aiAccessRevisions(*rig).empty());
    // Construction reads nothing and queues nothing.
    EXPECT_EQ(rig.executor.queuedCount(), 0u);
    // With both counts at zero, later tests can read any queued work or timer as the result of
    // their own calls.
    EXPECT_EQ(rig.executor.timerCount(), 0u);

    // A sink set to none falls back to the one that drops everything.
    rig->setAnalytics(rig.analytics);
    // The rig was built with recordAnalytics off and the sink above was the shared one, so finding
    // the rig's own sink here shows that setAnalytics took effect. The fallback checked next then
    // starts from a real sink.
    EXPECT_EQ(analyticsOf(*rig).sink(), rig.analytics);
    rig->setAnalytics(nullptr);
    EXPECT_EQ(analyticsOf(*rig).sink(), OrvoAnalytics::NoAnalytics::shared());
}

// Time is virtual and moves only when the test advances it, so the batch window can be checked on
// both sides of its edge: nothing at 0.2499 s, one engine call at 0.25 s.
TEST(AppModelConstruction, TranslatesIntoVietnameseInBatchesAQuarterSecondApart) {
    AppModelTesting rig;
    auto& coordinator = translationsOf(*rig);
    EXPECT_EQ(coordinator.target(), "vi");
    EXPECT_EQ(coordinator.engineName(), "m2m100");
    // The fake engine returns one answer per request, sized from the batch it is handed.
    coordinator.setEngine([](const std::vector<TranslationCoordinator::Request>& requests) {
        return std::vector<std::optional<std::string>>(requests.size(), "xin chào");
    });
    coordinator.translate({englishLine("l1", "Hello there")}, std::nullopt,
                          TranslationCoordinator::Priority::live);
    // The line was given to the coordinator at time 0 and even live priority does not skip the
    // window, so just before its end no work is held for a worker yet.
    rig.executor.advanceTo(0.2499);
    EXPECT_EQ(rig.executor.heldCount(), 0u);
    rig.executor.advanceTo(0.25);
    EXPECT_EQ(rig.executor.heldCount(), 1u);  // the engine call, on its worker
}

// The first half shows that busy recognition postpones a batch without dropping it. The second
// half shows that a session that no longer exists counts as not busy, so it cannot block
// translation for good.
TEST(AppModelConstruction, TranslationWaitsWhileTheSessionRecognisesAndNotForAGoneSession) {
    AppModelTesting rig;
    auto& coordinator = translationsOf(*rig);
    coordinator.setEngine([](const std::vector<TranslationCoordinator::Request>& requests) {
        return std::vector<std::optional<std::string>>(requests.size(), "xin chào");
    });
    // Set before translate, so the session is already busy when the quarter-second window ends.
    rig.live->setRecognizing(true);
    coordinator.translate({englishLine("l1", "Hello there")}, std::nullopt,
                          TranslationCoordinator::Priority::live);
    // 0.6 s is more than twice the 0.25 s window. A batch that ignored the session would have been
    // held by now.
    rig.executor.advanceTo(0.6);
    EXPECT_EQ(rig.executor.heldCount(), 0u);
    // No second translate call follows. The waiting line must be picked up by itself within the
    // next 0.1 s.
    rig.live->setRecognizing(false);
    rig.executor.advanceTo(0.7);
    EXPECT_EQ(rig.executor.heldCount(), 1u);

    // The check holds the session weakly.
    const auto check = coordinator.recognizerBusy();
    // The check was copied into a local with auto, so it can still be called after the model and
    // its coordinator are gone. It is first seen to return true, so the false at the end can only
    // come from the session's end.
    rig.live->setRecognizing(true);
    EXPECT_TRUE(check());
    // The model goes first, since it also holds the session. Resetting the rig's pointer
    // afterwards then drops the last owner.
    rig.release();
    std::weak_ptr<LiveSession> session = rig.live;
    rig.live.reset();
    // An assertion that stops the test, because the final check proves nothing while something
    // still keeps the session alive.
    ASSERT_TRUE(session.expired());
    EXPECT_FALSE(check());
}

// EXPECT_DEATH runs its statement in a child process, so the abort does not end the test run and
// the rig here stays usable for the next statement. A method call, a field read and a field edit
// are tried in turn, since each enters the model by another route. The join is part of each
// statement, so the child waits for the thread that must die.
TEST(AppModelConstruction, CallsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    AppModelTesting rig;
    EXPECT_DEATH(std::thread([&] { toastsOf(*rig).showToast("Saved"); }).join(),
                 "off the main thread");
    // Reading alone is enough to trip the check, even though nothing is changed. The cast only
    // discards the value.
    EXPECT_DEATH(std::thread([&] { (void)contextOf(*rig).contextReading.get(); }).join(),
                 "off the main thread");
    // The edit does nothing, so it is the access itself that must stop the process, not a change
    // of value.
    EXPECT_DEATH(
        std::thread([&] { Staging::modify(contextOf(*rig).pendingContext, [](auto&) {}); }).join(),
        "off the main thread");
#endif
}

// Staging::set is filtered by equality where the field is compared, while Staging::modify
// announces even when the edit changed nothing. The steps run in order on one model and build on
// each other: a step named "equal" is equal to the default or to what an earlier step left. Moving
// or removing one can change the count that later steps should expect.
TEST(AppModelObservation, AnnouncesRealChangesEveryEditInPlaceAndEveryUncomparedAssignment) {
    AppModelTesting rig;
    AppModel& model = *rig;
    ContractKit::ChangeCounter<AppModel> counter(model);
    ContextProposal proposal{"Specs", {{"/s/a.md", "a.md", 12, "text", true}}, 0, false};
    ContextProposal ticked = proposal;
    // The two proposals differ in one flag of one file, which shows that the comparison reaches
    // into nested records.
    ticked.files[0].chosen = false;
    // Both spell the same word on screen, but in UTF-8 the first takes 5 bytes and the second 6,
    // as its accent is a separate code point after the plain e.
    const std::string precomposed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";

    // The announced count is held against both the step's own topic and the total over all topics.
    // A step that should announce nothing therefore fails on a stray announcement anywhere.
    struct Step {
        const char* what;
        AppModelTopic topic;
        std::function<void()> act;
        std::size_t announced;
    };
    const Step steps[] = {
        {"Bool, equal", AppModelContextTopic::contextDescribing,
         [&] { Staging::set(contextOf(model).contextDescribing, false); }, 0},
        {"Bool, different", AppModelContextTopic::contextDescribing,
         [&] { Staging::set(contextOf(model).contextDescribing, true); }, 1},
        {"list, equal", AppModelContextTopic::pendingContext,
         [&] { Staging::set(contextOf(model).pendingContext, {}); }, 0},
        {"list, different", AppModelContextTopic::pendingContext,
         [&] { Staging::set(contextOf(model).pendingContext, {contextNote("n1", "Agenda")}); }, 1},
        {"list, an equal element appended in place", AppModelContextTopic::pendingContext,
         [&] {
             // The list now holds two items with the id n1. Nothing removes duplicates, which the
             // size check after the loop relies on.
             Staging::modify(contextOf(model).pendingContext,
                             [](auto& items) { items.push_back(contextNote("n1", "Agenda")); });
         },
         1},
        {"list, an edit in place that changes nothing", AppModelContextTopic::pendingContext,
         [&] { Staging::modify(contextOf(model).pendingContext, [](auto&) {}); }, 1},
        {"map without equality, equal", AppModelSummaryTranslationTopic::summaryTranslationDrafts,
         [&] { Staging::set(summaryTranslationOf(model).summaryTranslationDrafts, {}); }, 1},
        {"map without equality, inserted in place",
         AppModelSummaryTranslationTopic::summaryTranslationDrafts,
         [&] {
             // A map whose values have no equality cannot be filtered, so the step before this one
             // was announced although it replaced an empty map with an empty map. This insertion
             // counts once, like any other edit in place.
             Staging::modify(summaryTranslationOf(model).summaryTranslationDrafts,
                             [](auto& drafts) {
                                 drafts["m1#2"] = SummaryTranslationDraft{"# Tóm tắt", 1, 4};
                             });
         },
         1},
        {"optional record, equal none", AppModelContextTopic::contextProposal,
         [&] { Staging::set(contextOf(model).contextProposal, std::nullopt); }, 0},
        {"optional record, set", AppModelContextTopic::contextProposal,
         [&] { Staging::set(contextOf(model).contextProposal, proposal); }, 1},
        {"optional record, equal", AppModelContextTopic::contextProposal,
         [&] { Staging::set(contextOf(model).contextProposal, proposal); }, 0},
        {"optional record, one nested field changed", AppModelContextTopic::contextProposal,
         [&] { Staging::set(contextOf(model).contextProposal, ticked); }, 1},
        {"reveal", AppModelLayoutTopic::transcriptReveal,
         [&] {
             Staging::set(layoutOf(model).transcriptReveal, TranscriptReveal{"l7", 1});
         },
         1},
        {"reveal, the same line and token again", AppModelLayoutTopic::transcriptReveal,
         [&] {
             // Line and token both match what the field already holds, and it is still announced.
             // A reveal is not filtered by equality as the flags, numbers and texts are.
             Staging::set(layoutOf(model).transcriptReveal, TranscriptReveal{"l7", 1});
         },
         1},
        {"text", AppModelAIAccessTopic::aiConsentProblem,
         [&] { Staging::set(aiAccessOf(model).aiConsentProblem, precomposed); }, 1},
        {"text, the same bytes", AppModelAIAccessTopic::aiConsentProblem,
         [&] { Staging::set(aiAccessOf(model).aiConsentProblem, precomposed); }, 0},
        // Compared byte by byte, so another normal form is another text.
        {"text, canonically equal in another form", AppModelAIAccessTopic::aiConsentProblem,
         [&] { Staging::set(aiAccessOf(model).aiConsentProblem, decomposed); }, 1},
        {"number, equal", AppModelAIAccessTopic::aiConsentProgress,
         [&] { Staging::set(aiAccessOf(model).aiConsentProgress, 0.0); }, 0},
        {"number, different", AppModelAIAccessTopic::aiConsentProgress,
         [&] { Staging::set(aiAccessOf(model).aiConsentProgress, 0.5); }, 1},
    };
    // The counter is cleared before each step and the model is not, so counts stand for one step
    // while values carry over to the next.
    for (const auto& step : steps) {
        counter.reset();
        step.act();
        EXPECT_EQ(counter.of(step.topic), step.announced) << step.what;
        EXPECT_EQ(counter.total(), step.announced) << step.what << ": another topic announced";
    }
    // The counts alone would not show that the values were stored. Two items are the one assigned
    // plus the one appended; the later empty edit added none.
    EXPECT_EQ(contextOf(model).pendingContext.get().size(), 2u);
    EXPECT_EQ(contextOf(model).contextProposal.get(), ticked);
    EXPECT_EQ(aiAccessOf(model).aiConsentProblem.get(), decomposed);

    // Fields that are not observed announce nothing.
    counter.reset();
    // These accessors hand out references, so each increment writes straight into the model and
    // passes through no announcing setter.
    AppModelTesting::liveAIConsentGeneration(model) += 1;
    AppModelTesting::aiAccessRevisions(model)["live"] += 1;
    AppModelTesting::contextGeneration(model) += 1;
    hooksOf(model).onLoadTranslator = [] {};
    EXPECT_EQ(counter.total(), 0u);
}

// Two effects of one assignment are followed side by side: the announcement to observers and the
// call to the hook. Both happen on a real change only, and the announcement does not depend on a
// callback being set.
TEST(AppModelObservation, TheNewMeetingsAIHookCallsItsCallbackOnlyOnAChange) {
    AppModelTesting rig;
    ContractKit::ChangeCounter<AppModel> counter(*rig);
    std::vector<bool> told;
    // This leaves the value at true before the callback is set, which is why the first case below,
    // assigning true again, counts as no change.
    ContractKit::AppModelTesting::stageNewMeetingsAIOn(*rig,
                                                       true);  // no callback yet: nothing to call
    EXPECT_EQ(counter.of(AppModelOwnTopic::newMeetingsAIOn), 1u);
    hooksOf(*rig).onNewMeetingsAIChange = [&](bool on) { told.push_back(on); };

    // The announced count covers one case alone. The told list is the whole history up to and
    // including that case, because it is not cleared between cases.
    struct Case {
        bool assigned;
        std::size_t announced;
        std::vector<bool> told;
    };
    // From true: assigning true does nothing, false is announced and told, false again does
    // nothing, and true is told second, giving {false, true}.
    for (const auto& c : {Case{true, 0, {}}, Case{false, 1, {false}}, Case{false, 0, {false}},
                          Case{true, 1, {false, true}}}) {
        counter.reset();
        ContractKit::AppModelTesting::stageNewMeetingsAIOn(*rig, c.assigned);
        EXPECT_EQ(counter.of(AppModelOwnTopic::newMeetingsAIOn), c.announced) << c.assigned;
        EXPECT_EQ(told, c.told) << c.assigned;
    }
}

// There are two kinds of slot. The ones that may be empty convert to false, and a caller has to
// test them before a call. The others hold a callable from construction and may be called straight
// away.
TEST(AppModelSlots, EmptySlotsStayEmptyAndTheAlwaysPresentOnesDoNothingBeforeBeingSet) {
    AppModelTesting rig;
    AppModel& model = *rig;
    EXPECT_FALSE(hooksOf(model).onUIScaleChange);
    EXPECT_FALSE(hooksOf(model).pictureReader);
    EXPECT_FALSE(hooksOf(model).summaryAssistant);
    EXPECT_FALSE(translationOf(model).translateTexts());
    EXPECT_FALSE(hooksOf(model).loadSampleMeetings);
    EXPECT_FALSE(hooksOf(model).cleanUpAudio);
    EXPECT_FALSE(model.agentRunner);
    // Called with no test first. An empty std::function would throw std::bad_function_call when
    // called, so these four must start with something that does nothing.
    hooksOf(model).onModelsSetupDone();
    hooksOf(model).onRetryModelDownload();
    hooksOf(model).onCancelSpeechDownload();
    hooksOf(model).onCancelTranslationDownload();

    int calls = 0;
    hooksOf(model).onUIScaleChange = [&](double) { ++calls; };
    hooksOf(model).onCancelSpeechDownload = [&] { ++calls; };
    EXPECT_TRUE(hooksOf(model).onUIScaleChange);
    hooksOf(model).onUIScaleChange(1.2);
    hooksOf(model).onCancelSpeechDownload();
    // One call from each slot: a callback set later replaces the initial one in both kinds.
    EXPECT_EQ(calls, 2);
    // Assigning nullptr brings the slot back to its unset state, so a caller that tests it first
    // skips the call.
    hooksOf(model).onUIScaleChange = nullptr;
    EXPECT_FALSE(hooksOf(model).onUIScaleChange);
}

// A loop runs its step, waits for a listed topic to change, reacts once from the queue, then runs
// its step again. Steps therefore stay one ahead of reactions: 1 and 0 at the start, 2 and 1 after
// the burst, 3 and 2 at the end.
TEST(AppModelWatch, ABurstOfChangesGivesOneReactionOnceTheQueueRunsThenTheLoopWatchesAgain) {
    AppModelTesting rig;
    // Added before the loop starts, so it is not a change the loop sees, and setStarred below has
    // a meeting to act on.
    rig.store->addMeeting(storedMeeting("m1"));
    int steps = 0;
    int reactions = 0;
    // The first callback is the step and runs before this call returns. The second is the reaction
    // and waits for the queue.
    rig->startWatchLoop(
        {.store = {MeetingStore::Topic::meetings}, .live = {LiveSession::Topic::lines}},
        [&](AppModel&) { ++steps; }, [&](AppModel&) { ++reactions; });
    EXPECT_EQ(steps, 1);

    // Three changes across two sources arrive before the queue runs. Only the first needs to queue
    // a reaction; the others fold into it.
    rig.live->addLine(englishLine("l1", "Hello"));
    rig.store->setStarred("m1", true);
    rig.live->addLine(englishLine("l2", "again"));
    EXPECT_EQ(reactions, 0);  // queued, not run
    rig.executor.runQueued();
    EXPECT_EQ(reactions, 1);
    EXPECT_EQ(steps, 2);

    // Unlisted topics of the same sources wake nothing.
    rig.live->setTitle("Standup");
    rig.store->setDone("a1", true);
    rig.executor.runQueued();
    EXPECT_EQ(reactions, 1);

    // The same kind of change as before, now the only one, so a second reaction shows that the
    // loop watches again after the quiet round.
    rig.store->setStarred("m1", false);
    rig.executor.runQueued();
    EXPECT_EQ(reactions, 2);
    EXPECT_EQ(steps, 3);
}

// Each case gets a fresh rig and makes its change twice. The first round shows whether the listed
// topic wakes the watch, the second that the watch is spent after firing.
TEST(AppModelWatch, EachSourceWakesAOneShotWatchOnlyThroughItsListedTopics) {
    struct Case {
        const char* what;
        AppModel::Watched topics;
        std::function<void(AppModelTesting&)> change;
        int reactions;
    };
    const Case cases[] = {
        {"model",
         {.model = {AppModelContextTopic::contextReading}},
         [](AppModelTesting& rig) {
             // The new value is derived from the current one, so the second round is a real change
             // too: 0 to 1, then 1 to 2. A fixed value would be equal the second time and prove
             // nothing about the watch being spent.
             Staging::set(contextOf(*rig).contextReading, contextOf(*rig).contextReading.get() + 1);
         },
         1},
        {"model, another topic",
         {.model = {AppModelContextTopic::contextReading}},
         [](AppModelTesting& rig) { Staging::set(contextOf(*rig).contextDescribing, true); },
         0},
        {"model, an equal value",
         {.model = {AppModelContextTopic::contextReading}},
         [](AppModelTesting& rig) { Staging::set(contextOf(*rig).contextReading, 0); },
         0},
        {"account",
         {.account = {AccountService::Topic::state}},
         [](AppModelTesting& rig) {
             // Signing in finishes through the executor, so it is driven to its end here, before
             // the reactions are counted.
             rig.executor.runUntilDone(rig.account->signIn("me@example.com", "correct horse"));
         },
         1},
        {"account, another topic",
         {.account = {AccountService::Topic::liveSummaryInterval}},
         [](AppModelTesting& rig) {
             rig.executor.runUntilDone(rig.account->signIn("me@example.com", "correct horse"));
         },
         0},
        {"live",
         {.live = {LiveSession::Topic::state}},
         [](AppModelTesting& rig) { rig.live->start(); },
         1},
        {"live, twice",
         {.live = {LiveSession::Topic::state}},
         [](AppModelTesting& rig) {
             // Two changes of the same topic before the queue runs still give one reaction.
             rig.live->start();
             rig.live->pause();
         },
         1},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        int reactions = 0;
        rig->watchOnce(c.topics, [&](AppModel&) { ++reactions; });
        c.change(rig);
        rig.executor.runQueued();
        EXPECT_EQ(reactions, c.reactions) << c.what;
        // One shot: a later change is not seen.
        c.change(rig);
        rig.executor.runQueued();
        EXPECT_EQ(reactions, c.reactions) << c.what;
    }
}

// Both moments are covered: a reaction already queued when the model goes, and a change that
// arrives later from a session that outlives it.
TEST(AppModelWatch, AReleasedModelRunsNothingAndIsNotKeptAliveByItsLoops) {
    AppModelTesting rig;
    int reactions = 0;
    rig->startWatchLoop(
        {.live = {LiveSession::Topic::lines}}, [](AppModel&) {}, [&](AppModel&) { ++reactions; });
    // A change whose reaction is queued when the model goes.
    rig.live->addLine(englishLine("l1", "Hello"));
    // What comes back is a weak pointer. That it has expired shows that neither the loop nor the
    // queued reaction owns the model.
    const auto model = rig.release();
    EXPECT_TRUE(model.expired());
    rig.executor.runQueued();
    // And a change after it went.
    rig.live->addLine(englishLine("l2", "again"));
    rig.executor.runQueued();
    // The count would be 1 if the queued reaction had still run, and 2 if the later change had
    // been noticed as well.
    EXPECT_EQ(reactions, 0);
    EXPECT_EQ(rig.executor.queuedCount(), 0u);
}
