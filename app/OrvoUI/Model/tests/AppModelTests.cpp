// The application model's shell: construction, observation of its fields,
// callback slots and watches, on the contract kit's fakes.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using AppModelTopic = AppModel::Topic;

namespace {

TranscriptLine englishLine(const std::string& id, const std::string& text) {
    return TranscriptLine{id, "00:00:01", "s1", LineLanguage::en, text};
}

Meeting storedMeeting(const std::string& id) {
    Meeting meeting;
    meeting.id = id;
    meeting.title = "Weekly sync";
    return meeting;
}

AttachedContext::Item contextNote(const std::string& id, const std::string& text) {
    AttachedContext::Item item;
    item.id = id;
    item.name = "Note";
    item.text = text;
    return item;
}

}  // namespace

TEST(AppModelConstruction, HoldsTheGivenServicesAndStartsWithItsDefaults) {
    AppModelTesting rig(
        {.screen = Screen::detail("m1", DetailTab::transcript), .recordAnalytics = false});
    EXPECT_EQ(&rig->store(), rig.store.get());
    EXPECT_EQ(&rig->live(), rig.live.get());
    EXPECT_EQ(&rig->askService(), rig.ask.get());
    EXPECT_EQ(&rig->account(), rig.account.get());
    EXPECT_EQ(&rig->updater(), rig.updater.get());
    EXPECT_EQ(&rig->device(), rig.device.get());
    EXPECT_EQ(rig->environment().physicalMemory, 16ULL << 30);
    EXPECT_EQ(rig->navigation().screen.get(), Screen::detail("m1", DetailTab::transcript));
    EXPECT_EQ(rig->analytics().sink(), OrvoAnalytics::NoAnalytics::shared());
    EXPECT_EQ(rig->player().meetingID(), std::nullopt);
    EXPECT_TRUE(rig->agent().turns().empty());
    EXPECT_FALSE(rig->agent().isAvailable());
    EXPECT_FALSE(rig->newMeetingsAIOn.get());
    EXPECT_EQ(rig->toasts().undoSeconds.get(), 8.0);
    EXPECT_EQ(rig->toasts().toast(), std::nullopt);
    EXPECT_EQ(rig->aiAccess().aiConsentProgress.get(), 0.0);
    EXPECT_EQ(rig->aiAccess().aiAccessRequest.get(), std::nullopt);
    EXPECT_TRUE(rig->context().pendingContext.get().empty());
    EXPECT_EQ(rig->context().contextReading.get(), 0);
    EXPECT_EQ(AppModelTesting::liveAIConsentGeneration(*rig), 0);
    EXPECT_TRUE(AppModelTesting::aiAccessRevisions(*rig).empty());
    // Construction reads nothing and queues nothing.
    EXPECT_EQ(rig.executor.queuedCount(), 0u);
    EXPECT_EQ(rig.executor.timerCount(), 0u);

    // A sink set to none falls back to the one that drops everything.
    rig->setAnalytics(rig.analytics);
    EXPECT_EQ(rig->analytics().sink(), rig.analytics);
    rig->setAnalytics(nullptr);
    EXPECT_EQ(rig->analytics().sink(), OrvoAnalytics::NoAnalytics::shared());
}

TEST(AppModelConstruction, TranslatesIntoVietnameseInBatchesAQuarterSecondApart) {
    AppModelTesting rig;
    auto& coordinator = rig->translations();
    EXPECT_EQ(coordinator.target(), "vi");
    EXPECT_EQ(coordinator.engineName(), "m2m100");
    coordinator.setEngine([](const std::vector<TranslationCoordinator::Request>& requests) {
        return std::vector<std::optional<std::string>>(requests.size(), "xin chào");
    });
    coordinator.translate({englishLine("l1", "Hello there")}, std::nullopt,
                          TranslationCoordinator::Priority::live);
    rig.executor.advanceTo(0.2499);
    EXPECT_EQ(rig.executor.heldCount(), 0u);
    rig.executor.advanceTo(0.25);
    EXPECT_EQ(rig.executor.heldCount(), 1u);  // the engine call, on its worker
}

TEST(AppModelConstruction, TranslationWaitsWhileTheSessionRecognisesAndNotForAGoneSession) {
    AppModelTesting rig;
    auto& coordinator = rig->translations();
    coordinator.setEngine([](const std::vector<TranslationCoordinator::Request>& requests) {
        return std::vector<std::optional<std::string>>(requests.size(), "xin chào");
    });
    rig.live->setRecognizing(true);
    coordinator.translate({englishLine("l1", "Hello there")}, std::nullopt,
                          TranslationCoordinator::Priority::live);
    rig.executor.advanceTo(0.6);
    EXPECT_EQ(rig.executor.heldCount(), 0u);
    rig.live->setRecognizing(false);
    rig.executor.advanceTo(0.7);
    EXPECT_EQ(rig.executor.heldCount(), 1u);

    // The check holds the session weakly.
    const auto check = coordinator.recognizerBusy();
    rig.live->setRecognizing(true);
    EXPECT_TRUE(check());
    rig.release();
    std::weak_ptr<LiveSession> session = rig.live;
    rig.live.reset();
    ASSERT_TRUE(session.expired());
    EXPECT_FALSE(check());
}

TEST(AppModelConstruction, CallsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    AppModelTesting rig;
    EXPECT_DEATH(std::thread([&] { rig->toasts().showToast("Saved"); }).join(),
                 "off the main thread");
    EXPECT_DEATH(std::thread([&] { (void)rig->context().contextReading.get(); }).join(),
                 "off the main thread");
    EXPECT_DEATH(
        std::thread([&] { Staging::modify(rig->context().pendingContext, [](auto&) {}); }).join(),
        "off the main thread");
#endif
}

TEST(AppModelObservation, AnnouncesRealChangesEveryEditInPlaceAndEveryUncomparedAssignment) {
    AppModelTesting rig;
    AppModel& model = *rig;
    ContractKit::ChangeCounter<AppModel> counter(model);
    ContextProposal proposal{"Specs", {{"/s/a.md", "a.md", 12, "text", true}}, 0, false};
    ContextProposal ticked = proposal;
    ticked.files[0].chosen = false;
    const std::string precomposed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";

    struct Step {
        const char* what;
        AppModelTopic topic;
        std::function<void()> act;
        std::size_t announced;
    };
    const Step steps[] = {
        {"Bool, equal", AppModelContextTopic::contextDescribing,
         [&] { Staging::set(model.context().contextDescribing, false); }, 0},
        {"Bool, different", AppModelContextTopic::contextDescribing,
         [&] { Staging::set(model.context().contextDescribing, true); }, 1},
        {"list, equal", AppModelContextTopic::pendingContext,
         [&] { Staging::set(model.context().pendingContext, {}); }, 0},
        {"list, different", AppModelContextTopic::pendingContext,
         [&] { Staging::set(model.context().pendingContext, {contextNote("n1", "Agenda")}); }, 1},
        {"list, an equal element appended in place", AppModelContextTopic::pendingContext,
         [&] {
             Staging::modify(model.context().pendingContext,
                             [](auto& items) { items.push_back(contextNote("n1", "Agenda")); });
         },
         1},
        {"list, an edit in place that changes nothing", AppModelContextTopic::pendingContext,
         [&] { Staging::modify(model.context().pendingContext, [](auto&) {}); }, 1},
        {"map without equality, equal", AppModelSummaryTranslationTopic::summaryTranslationDrafts,
         [&] { Staging::set(model.summaryTranslation().summaryTranslationDrafts, {}); }, 1},
        {"map without equality, inserted in place",
         AppModelSummaryTranslationTopic::summaryTranslationDrafts,
         [&] {
             Staging::modify(model.summaryTranslation().summaryTranslationDrafts, [](auto& drafts) {
                 drafts["m1#2"] = SummaryTranslationDraft{"# Tóm tắt", 1, 4};
             });
         },
         1},
        {"optional record, equal none", AppModelContextTopic::contextProposal,
         [&] { Staging::set(model.context().contextProposal, std::nullopt); }, 0},
        {"optional record, set", AppModelContextTopic::contextProposal,
         [&] { Staging::set(model.context().contextProposal, proposal); }, 1},
        {"optional record, equal", AppModelContextTopic::contextProposal,
         [&] { Staging::set(model.context().contextProposal, proposal); }, 0},
        {"optional record, one nested field changed", AppModelContextTopic::contextProposal,
         [&] { Staging::set(model.context().contextProposal, ticked); }, 1},
        {"reveal", AppModelLayoutTopic::transcriptReveal,
         [&] {
             Staging::set(model.layout().transcriptReveal, TranscriptReveal{"l7", 1});
         },
         1},
        {"reveal, the same line and token again", AppModelLayoutTopic::transcriptReveal,
         [&] {
             Staging::set(model.layout().transcriptReveal, TranscriptReveal{"l7", 1});
         },
         1},
        {"text", AppModelAIAccessTopic::aiConsentProblem,
         [&] { Staging::set(model.aiAccess().aiConsentProblem, precomposed); }, 1},
        {"text, the same bytes", AppModelAIAccessTopic::aiConsentProblem,
         [&] { Staging::set(model.aiAccess().aiConsentProblem, precomposed); }, 0},
        // Compared byte by byte, so another normal form is another text.
        {"text, canonically equal in another form", AppModelAIAccessTopic::aiConsentProblem,
         [&] { Staging::set(model.aiAccess().aiConsentProblem, decomposed); }, 1},
        {"number, equal", AppModelAIAccessTopic::aiConsentProgress,
         [&] { Staging::set(model.aiAccess().aiConsentProgress, 0.0); }, 0},
        {"number, different", AppModelAIAccessTopic::aiConsentProgress,
         [&] { Staging::set(model.aiAccess().aiConsentProgress, 0.5); }, 1},
    };
    for (const auto& step : steps) {
        counter.reset();
        step.act();
        EXPECT_EQ(counter.of(step.topic), step.announced) << step.what;
        EXPECT_EQ(counter.total(), step.announced) << step.what << ": another topic announced";
    }
    EXPECT_EQ(model.context().pendingContext.get().size(), 2u);
    EXPECT_EQ(model.context().contextProposal.get(), ticked);
    EXPECT_EQ(model.aiAccess().aiConsentProblem.get(), decomposed);

    // Fields that are not observed announce nothing.
    counter.reset();
    AppModelTesting::liveAIConsentGeneration(model) += 1;
    AppModelTesting::aiAccessRevisions(model)["live"] += 1;
    AppModelTesting::contextGeneration(model) += 1;
    model.hooks.onLoadTranslator = [] {};
    EXPECT_EQ(counter.total(), 0u);
}

TEST(AppModelObservation, TheNewMeetingsAIHookCallsItsCallbackOnlyOnAChange) {
    AppModelTesting rig;
    ContractKit::ChangeCounter<AppModel> counter(*rig);
    std::vector<bool> told;
    Staging::set(rig->newMeetingsAIOn, true);  // no callback yet: nothing to call
    EXPECT_EQ(counter.of(AppModelOwnTopic::newMeetingsAIOn), 1u);
    rig->hooks.onNewMeetingsAIChange = [&](bool on) { told.push_back(on); };

    struct Case {
        bool assigned;
        std::size_t announced;
        std::vector<bool> told;
    };
    for (const auto& c : {Case{true, 0, {}}, Case{false, 1, {false}}, Case{false, 0, {false}},
                          Case{true, 1, {false, true}}}) {
        counter.reset();
        Staging::set(rig->newMeetingsAIOn, c.assigned);
        EXPECT_EQ(counter.of(AppModelOwnTopic::newMeetingsAIOn), c.announced) << c.assigned;
        EXPECT_EQ(told, c.told) << c.assigned;
    }
}

TEST(AppModelSlots, EmptySlotsStayEmptyAndTheAlwaysPresentOnesDoNothingBeforeBeingSet) {
    AppModelTesting rig;
    AppModel& model = *rig;
    EXPECT_FALSE(model.hooks.onUIScaleChange);
    EXPECT_FALSE(model.hooks.pictureReader);
    EXPECT_FALSE(model.hooks.summaryAssistant);
    EXPECT_FALSE(model.translation().translateTexts());
    EXPECT_FALSE(model.hooks.loadSampleMeetings);
    EXPECT_FALSE(model.hooks.cleanUpAudio);
    EXPECT_FALSE(model.agentRunner);
    model.hooks.onModelsSetupDone();
    model.hooks.onRetryModelDownload();
    model.hooks.onCancelSpeechDownload();
    model.hooks.onCancelTranslationDownload();

    int calls = 0;
    model.hooks.onUIScaleChange = [&](double) { ++calls; };
    model.hooks.onCancelSpeechDownload = [&] { ++calls; };
    EXPECT_TRUE(model.hooks.onUIScaleChange);
    model.hooks.onUIScaleChange(1.2);
    model.hooks.onCancelSpeechDownload();
    EXPECT_EQ(calls, 2);
    model.hooks.onUIScaleChange = nullptr;
    EXPECT_FALSE(model.hooks.onUIScaleChange);
}

TEST(AppModelWatch, ABurstOfChangesGivesOneReactionOnceTheQueueRunsThenTheLoopWatchesAgain) {
    AppModelTesting rig;
    rig.store->addMeeting(storedMeeting("m1"));
    int steps = 0;
    int reactions = 0;
    rig->startWatchLoop(
        {.store = {MeetingStore::Topic::meetings}, .live = {LiveSession::Topic::lines}},
        [&](AppModel&) { ++steps; }, [&](AppModel&) { ++reactions; });
    EXPECT_EQ(steps, 1);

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

    rig.store->setStarred("m1", false);
    rig.executor.runQueued();
    EXPECT_EQ(reactions, 2);
    EXPECT_EQ(steps, 3);
}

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
             Staging::set(rig->context().contextReading, rig->context().contextReading.get() + 1);
         },
         1},
        {"model, another topic",
         {.model = {AppModelContextTopic::contextReading}},
         [](AppModelTesting& rig) { Staging::set(rig->context().contextDescribing, true); },
         0},
        {"model, an equal value",
         {.model = {AppModelContextTopic::contextReading}},
         [](AppModelTesting& rig) { Staging::set(rig->context().contextReading, 0); },
         0},
        {"account",
         {.account = {AccountService::Topic::state}},
         [](AppModelTesting& rig) {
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

TEST(AppModelWatch, AReleasedModelRunsNothingAndIsNotKeptAliveByItsLoops) {
    AppModelTesting rig;
    int reactions = 0;
    rig->startWatchLoop(
        {.live = {LiveSession::Topic::lines}}, [](AppModel&) {}, [&](AppModel&) { ++reactions; });
    // A change whose reaction is queued when the model goes.
    rig.live->addLine(englishLine("l1", "Hello"));
    const auto model = rig.release();
    EXPECT_TRUE(model.expired());
    rig.executor.runQueued();
    // And a change after it went.
    rig.live->addLine(englishLine("l2", "again"));
    rig.executor.runQueued();
    EXPECT_EQ(reactions, 0);
    EXPECT_EQ(rig.executor.queuedCount(), 0u);
}
