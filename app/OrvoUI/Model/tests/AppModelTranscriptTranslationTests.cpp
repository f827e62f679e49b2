// Translating the transcript on virtual time: refined paragraphs revealed
// word by word and stored, selections, restoring, hiding, retranslating,
// re-targeting and deleting every stored translation.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/TranslationGrammar.h"
#include "TranslationRig.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::TranslationTesting;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using Shown = std::map<std::string, std::string>;
using Keys = std::set<std::string>;

namespace {

// One meeting "m1" on its transcript tab with two paragraphs of one speaker
// each, and an attached engine whose calls are held.
struct OpenMeeting {
    std::vector<TranscriptLine> lines = {
        translationLine("l1", "00:00:01", "Hello"),
        translationLine("l2", "00:00:02", "world"),
        translationLine("l3", "00:00:30", "Next topic please", LineLanguage::en, "s2"),
    };
    ScriptedTranslator engine;  // outlives the model that calls it
    AppModelTesting rig{{.screen = Screen::detail("m1", DetailTab::transcript)}};

    OpenMeeting() {
        rig.store->addMeeting(translationMeeting("m1"), lines);
        Staging::set(rig->translation().translationEngine, TranslationEngineState::ready());
        rig->translation().setTranslateTexts(engine.engine());
    }
    std::vector<TranscriptParagraph> paragraphs() const { return standardGrouping(lines); }
    TranscriptParagraph first() const { return paragraphs().at(0); }
    std::optional<std::string> shown(const std::string& key) const {
        const auto& map = rig->translation().translatedParagraphs.get();
        const auto found = map.find(key);
        return found == map.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

Results answerWith(const std::string& text) {
    return Results{text};
}

}  // namespace

TEST(AppModelTranscriptTranslation, TheFixtureGroupsAsTheStandardRulesDo) {
    OpenMeeting world;
    ASSERT_EQ(world.paragraphs().size(), 2u);
    EXPECT_EQ(world.first().lineIDs(), (std::vector<std::string>{"l1", "l2"}));
}

TEST(AppModelTranscriptTranslation, AParagraphIsSentOnceAndNotAgainOnceItsTranslationIsHeld) {
    OpenMeeting world;
    world.rig->translation().requestTranslation(world.first(), false);
    world.rig->translation().requestTranslation(world.first(), true);
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{"p.l1"});
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.engine.calls.size(), 1u);
    EXPECT_EQ(world.engine.calls[0], (std::vector<Request>{{"Hello world", "en", "vi"}}));
    EXPECT_EQ(world.shown("p.l1"), "T(Hello");
    world.rig.executor.advance(1.0);
    EXPECT_EQ(world.shown("p.l1"), "T(Hello world)");
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{});

    world.rig->translation().requestTranslation(world.first(), false);
    world.rig->translation().requestTranslation(world.first(), true);
    answerEngineCalls(world.rig);
    EXPECT_EQ(world.engine.calls.size(), 1u);
    EXPECT_TRUE(world.rig.executor.heldCount() == 0);
}

TEST(AppModelTranscriptTranslation,
     ATranslationIsRevealedWordByWordAt55MillisecondStepsThenAsReceived) {
    struct Case {
        const char* what;
        std::string received;
        std::vector<std::string> steps;  // at 0, 55, 110, ... ms
    };
    const Case cases[] = {
        {"five words",
         "Xin  chao cac ban nhe",
         {"Xin", "Xin chao", "Xin chao cac", "Xin chao cac ban", "Xin  chao cac ban nhe"}},
        {"one word", "Chao", {"Chao"}},
        {"one word in spaces", " Chao ", {" Chao "}},
    };
    for (const Case& c : cases) {
        OpenMeeting world;
        world.engine.script = [&](const auto&) { return answerWith(c.received); };
        world.rig->translation().requestTranslation(world.first(), false);
        ChangeCounter<AppModel> changes(*world.rig);
        answerEngineCalls(world.rig);
        double at = world.rig.executor.now();
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            if (step > 0) {
                at += 0.055;
                world.rig.executor.advanceTo(at - 0.001);
                EXPECT_EQ(world.shown("p.l1"), c.steps[step - 1]) << c.what << " before " << step;
                world.rig.executor.advanceTo(at);
            }
            EXPECT_EQ(world.shown("p.l1"), c.steps[step]) << c.what << " step " << step;
        }
        EXPECT_EQ(changes.of(AppModelTranslationTopic::translatedParagraphs), c.steps.size())
            << c.what;
        EXPECT_TRUE(AppModelTesting::translationRevealTasks(*world.rig).empty()) << c.what;
        EXPECT_EQ(world.rig.executor.timerCount(), 0u) << c.what;
    }
}

TEST(AppModelTranscriptTranslation, AHiddenParagraphsLateResultIsNeitherShownNorStored) {
    OpenMeeting world;
    world.rig->translation().requestTranslation(world.first(), false);
    world.rig->translation().clearParagraphTranslation("p.l1");
    EXPECT_EQ(world.rig.store->forgetCalls,
              (std::vector<std::string>{"forget(m1, [l1 l2], l1, vi)"}));
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    EXPECT_EQ(world.engine.calls.size(), 1u);
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(), Shown{});
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{});
    EXPECT_EQ(world.rig->translation().failedParagraphs.get(), Keys{});
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
}

TEST(AppModelTranscriptTranslation, ARevealedTranslationIsStoredUnderItsSpanKeyWithItsSourceCode) {
    const TranscriptParagraph helloWorld(
        {translationLine("l1", "00:00:01", "Hello"), translationLine("l2", "00:00:02", "world")});
    EXPECT_EQ(AppModelTranslation::spanKey(helloWorld, "vi"),
              "e39cef89518d99046ed59bce29df5b5ad50a2f73096cc207fe1972b6a2007626");
    EXPECT_NE(AppModelTranslation::spanKey(helloWorld, "en"),
              AppModelTranslation::spanKey(helloWorld, "vi"));

    OpenMeeting world;
    world.engine.script = [](const auto&) { return answerWith("Xin chào thế giới"); };
    world.rig->translation().requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    // Stored at once, before the reveal ends.
    EXPECT_EQ(world.rig.store->storedParagraphTranslations("m1", "vi"),
              (std::map<std::string, StoredTranslation>{
                  {"l1",
                   {"Xin chào thế giới",
                    "e39cef89518d99046ed59bce29df5b5ad50a2f73096cc207fe1972b6a2007626", "en"}}}));
}

TEST(AppModelTranscriptTranslation, AParagraphOfARecordingWithoutAStoredMeetingIsShownNotStored) {
    AppModelTesting rig{{.screen = Screen{Screen::Kind::live}}};
    ScriptedTranslator engine;
    Staging::set(rig->translation().translationEngine, TranslationEngineState::ready());
    rig->translation().setTranslateTexts(engine.engine());
    rig.store->addMeeting(translationMeeting("m9"));
    rig.live->start();
    rig.live->addLine(translationLine("l1", "00:00:01", "Hello"));
    rig.live->addLine(translationLine("l2", "00:00:02", "world"));
    rig->translation().requestTranslation(standardGrouping(rig.live->lines()).front(), true);
    answerEngineCalls(rig);
    rig.executor.advance(1.0);
    EXPECT_EQ(rig->translation().translatedParagraphs.get(), (Shown{{"p.l1", "T(Hello world)"}}));
    EXPECT_TRUE(rig.store->storedParagraphTranslations("m9", "vi").empty());
    EXPECT_FALSE(rig->translation().meetingID("l1"));
}

TEST(AppModelTranscriptTranslation, AFailedRefinementIsMarkedFailedAndOnlyTheUsersOwnToasts) {
    for (const bool automatic : {false, true}) {
        OpenMeeting world;
        world.engine.script = [](const auto&) { return Results{std::nullopt}; };
        world.rig->translation().requestTranslation(world.first(), automatic);
        answerEngineCalls(world.rig);
        EXPECT_EQ(world.rig->translation().failedParagraphs.get(), Keys{"p.l1"}) << automatic;
        EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{}) << automatic;
        EXPECT_TRUE(AppModelTesting::paragraphTranslationRequests(*world.rig).empty()) << automatic;
        EXPECT_EQ(world.rig->toasts().toast(),
                  automatic ? std::nullopt : std::optional<std::string>("Local translation failed"))
            << automatic;
    }
}

TEST(AppModelTranscriptTranslation, AMixedParagraphGoesOutAsVietnameseInCorrectedText) {
    AppModelTesting rig{{.screen = Screen::detail("m1", DetailTab::transcript)}};
    ScriptedTranslator engine;
    Staging::set(rig->translation().translationDestination, TranslationDestination::english);
    Staging::set(rig->translation().translationEngine, TranslationEngineState::ready());
    rig->translation().setTranslateTexts(engine.engine());
    const std::vector<TranscriptLine> lines = {
        translationLine("l1", "00:00:01", "chúng ta họp ,ok", LineLanguage::vi),
        translationLine("l2", "00:00:02", "the deadline is friday", LineLanguage::en),
    };
    const TranscriptParagraph mixed(lines);
    ASSERT_EQ(mixed.language(0.8), LineLanguage::mixed);
    rig->translation().requestTranslation(mixed, false);
    answerEngineCalls(rig);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0][0].source, "vi");
    EXPECT_EQ(engine.calls[0][0].target, "en");
    EXPECT_EQ(engine.calls[0][0].text, TranslationGrammar::correct(mixed.plainText(false), "vi"));
    EXPECT_NE(engine.calls[0][0].text, mixed.plainText(false));
}

TEST(AppModelTranscriptTranslation,
     ATargetChangeMidRevealStopsItEmptiesEverythingAndRestoresTheNewTarget) {
    OpenMeeting world;
    const TranscriptParagraph second = world.paragraphs().at(1);
    world.rig.store->storeParagraphTranslation(
        "m1", "en", "l3", {"Next topic, please", AppModelTranslation::spanKey(second, "en"), "en"});
    world.rig->translation().setSelectionTranslation("Xin", "Hello", "p.l1");
    world.rig->translation().requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    world.rig->translation().translationDidFail("p.l3", true);
    ASSERT_EQ(world.shown("p.l1"), "T(Hello");
    int saved = 0;
    world.rig->hooks.onTranslationPreferencesChange = [&] { ++saved; };

    Staging::set(world.rig->translation().translationDestination, TranslationDestination::english);
    EXPECT_EQ(world.rig->translations().target(), "en");
    EXPECT_TRUE(AppModelTesting::translationRevealTasks(*world.rig).empty());
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(),
              (Shown{{"p.l3", "Next topic, please"}}));
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{});
    EXPECT_EQ(world.rig->translation().failedParagraphs.get(), Keys{});
    EXPECT_TRUE(world.rig->translation().translatedSelections.get().empty());
    EXPECT_EQ(saved, 1);
    world.rig.executor.advance(1.0);
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(),
              (Shown{{"p.l3", "Next topic, please"}}));
    // The same target again changes nothing.
    Staging::set(world.rig->translation().translationDestination, TranslationDestination::english);
    EXPECT_EQ(saved, 1);
}

TEST(AppModelTranscriptTranslation, AResultForTheOldTargetIsDropped) {
    OpenMeeting world;
    world.rig->translation().requestTranslation(world.first(), false);
    Staging::set(world.rig->translation().translationDestination, TranslationDestination::english);
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(), Shown{});
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "en").empty());
}

TEST(AppModelTranscriptTranslation,
     RestoringSkipsAnEditedParagraphAndAnswersARepeatedAskWithoutTheEngine) {
    OpenMeeting world;
    const auto paragraphs = world.paragraphs();
    for (const auto& paragraph : paragraphs) {
        world.rig.store->storeParagraphTranslation(
            "m1", "vi", paragraph.lines.front().id,
            {"Stored " + paragraph.id(), AppModelTranslation::spanKey(paragraph, "vi"), "en"});
    }
    auto edited = world.lines;
    edited[2].text = "Next topic, right now";
    world.rig.store->setTranscript("m1", edited);

    Staging::set(world.rig->translation().autoTranslateTranscript, true);
    world.rig->translation().restoreStoredTranslations("m1");
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(),
              (Shown{{"p.l1", "Stored p.l1"}}));
    // Opening a meeting queues nothing, automatic translation or not.
    EXPECT_FALSE(world.rig->translations().isBusy());
    world.rig.executor.advance(1.0);
    EXPECT_TRUE(world.engine.calls.empty());

    world.rig->translation().requestTranslation(paragraphs.at(0), false);
    world.rig->translation().requestTranslation(standardGrouping(edited).at(1), true);
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.engine.calls.size(), 1u);
    EXPECT_EQ(world.engine.texts(0), (std::vector<std::string>{"Next topic, right now"}));
}

TEST(AppModelTranscriptTranslation, SelectionsAreTranslatedShownAndNeverStored) {
    OpenMeeting world;
    world.rig->translation().requestSelectionTranslation(world.first(), " \n\t ");
    EXPECT_TRUE(world.rig->translation().translatedSelections.get().empty());
    EXPECT_EQ(world.rig.executor.heldCount(), 0u);

    world.engine.script = [](const auto&) { return answerWith("Xin chào"); };
    world.rig->translation().requestSelectionTranslation(world.first(), "  Hello\n");
    EXPECT_EQ(world.rig->translation().translatedSelections.get(),
              (std::map<std::string, TranslationSelection>{{"p.l1", {"Hello", ""}}}));
    answerEngineCalls(world.rig);
    EXPECT_EQ(world.engine.calls[0], (std::vector<Request>{{"Hello", "en", "vi"}}));
    EXPECT_EQ(world.rig->translation().translatedSelections.get().at("p.l1"),
              (TranslationSelection{"Hello", "Xin"}));
    EXPECT_TRUE(AppModelTesting::translationRevealTasks(*world.rig).count("selection:p.l1"));
    world.rig.executor.advance(0.055);
    EXPECT_EQ(world.rig->translation().translatedSelections.get().at("p.l1"),
              (TranslationSelection{"Hello", "Xin chào"}));
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(), Shown{});

    world.rig->translation().clearSelectionTranslation("p.l1");
    EXPECT_TRUE(world.rig->translation().translatedSelections.get().empty());

    // A new selection while the last one is still being revealed: the old
    // reveal stops and leaves the new card alone.
    world.engine.script = [](const auto&) { return answerWith("Xin chào các bạn"); };
    world.rig->translation().requestSelectionTranslation(world.first(), "Hello");
    answerEngineCalls(world.rig);
    world.rig->translation().requestSelectionTranslation(world.first(), "world");
    world.rig.executor.advance(0.2);
    EXPECT_EQ(world.rig->translation().translatedSelections.get().at("p.l1"),
              (TranslationSelection{"world", ""}));
    answerEngineCalls(world.rig);
    world.rig.executor.advance(0.2);
    EXPECT_EQ(world.rig->translation().translatedSelections.get().at("p.l1"),
              (TranslationSelection{"world", "Xin chào các bạn"}));
    world.rig->translation().clearSelectionTranslation("p.l1");

    world.engine.script = [](const auto&) -> Results { throw std::runtime_error("engine lost"); };
    world.rig->translation().requestSelectionTranslation(world.first(), "world");
    answerEngineCalls(world.rig);
    EXPECT_TRUE(world.rig->translation().translatedSelections.get().empty());
    EXPECT_EQ(world.rig->toasts().toast(), "Local translation failed");
}

TEST(AppModelTranscriptTranslation,
     RetranslatingWholeRefinesAgainAndLineByLineQueuesAtVisiblePriority) {
    {
        OpenMeeting world;
        world.rig->translation().setParagraphTranslation("Old", "p.l1");
        AppModelTesting::paragraphTranslationResults(*world.rig)["p.l1"] = "vi|Hello world";
        world.rig->translation().retranslate(world.first(), true);
        EXPECT_EQ(world.shown("p.l1"), std::nullopt);
        EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{"p.l1"});
        answerEngineCalls(world.rig);
        EXPECT_EQ(world.engine.texts(0), (std::vector<std::string>{"Hello world"}));
    }
    OpenMeeting world;
    world.rig->translation().translateLines({world.lines[2]}, "m1",
                                            TranslationCoordinator::Priority::backlog);
    world.rig->translation().retranslate(world.first(), false);
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{});
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.engine.calls.size(), 1u);
    // The paragraph's lines lead the batch, ahead of the backlog queued first.
    EXPECT_EQ(world.engine.texts(0),
              (std::vector<std::string>{"Hello", "world", "Next topic please"}));
    EXPECT_EQ(world.rig->translations().text("l1"), "T(Hello)");
}

TEST(AppModelTranscriptTranslation, RetryReQueuesFailedLinesAndAFailedRefinement) {
    OpenMeeting world;
    world.engine.script = [](const std::vector<Request>& requests) {
        return Results(requests.size());
    };
    world.rig->translation().translateLines(world.first().lines, "m1",
                                            TranslationCoordinator::Priority::backlog);
    world.rig->translation().requestTranslation(world.first(), false);
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.rig->translation().failedParagraphs.get(), Keys{"p.l1"});
    ASSERT_EQ(world.rig->translations().entry("l1")->state,
              TranslationCoordinator::Entry::State::failed());
    world.engine.script = {};
    world.engine.calls.clear();

    world.rig->translation().retryTranslation(world.first());
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{"p.l1"});
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    EXPECT_EQ(world.rig->translations().text("l1"), "T(Hello)");
    EXPECT_EQ(world.shown("p.l1"), "T(Hello world)");
    EXPECT_EQ(world.rig->translation().failedParagraphs.get(), Keys{});
}

TEST(AppModelTranscriptTranslation, TheUsersCommandsStopAtTheGate) {
    OpenMeeting world;
    Staging::set(world.rig->translation().translationEngine,
                 TranslationEngineState::downloading({}));
    world.rig->translation().translateAll();
    world.rig->translation().requestTranslation(world.first(), false);
    world.rig->translation().requestSelectionTranslation(world.first(), "Hello");
    world.rig->translation().retryTranslation(world.first());
    world.rig->translation().retranslate(world.first(), false);
    world.rig.executor.advance(1.0);
    answerEngineCalls(world.rig);
    EXPECT_TRUE(world.engine.calls.empty());
    EXPECT_EQ(world.rig->toasts().toast(), "The translation model is still downloading.");
    EXPECT_EQ(world.rig->translation().translatingParagraphs.get(), Keys{});
    EXPECT_TRUE(world.rig->translation().translatedSelections.get().empty());
    // An automatic request goes ahead and fails quietly without an engine.
    world.rig->toasts().showToast("Other");
    world.rig->translation().setTranslationNeedsDownload();
    world.rig->translation().requestTranslation(world.first(), true);
    world.rig.executor.runQueued();
    EXPECT_EQ(world.rig->translation().failedParagraphs.get(), Keys{"p.l1"});
    EXPECT_EQ(world.rig->toasts().toast(), "Other");
}

TEST(AppModelTranscriptTranslation, TranslateAllQueuesTheTranscriptOnScreenAndTheLiveOneElsewhere) {
    OpenMeeting world;
    world.rig->translation().translateAll();
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    EXPECT_EQ(world.engine.texts(0),
              (std::vector<std::string>{"Hello", "world", "Next topic please"}));
    // Stored for the meeting on screen.
    EXPECT_EQ(world.rig.store->storedLineTranslations("m1", "vi").size(), 3u);

    AppModelTesting rig;
    ScriptedTranslator engine;
    Staging::set(rig->translation().translationEngine, TranslationEngineState::ready());
    rig->translation().setTranslateTexts(engine.engine());
    rig.store->addMeeting(translationMeeting("m2"));
    rig.live->start();
    rig.live->addLine(translationLine("v1", "00:00:01", "Live words"));
    rig.live->setRecordedMeetingID("m2");
    rig->translation().translateAll();
    rig.executor.advance(0.25);
    answerEngineCalls(rig);
    EXPECT_EQ(engine.texts(0), (std::vector<std::string>{"Live words"}));
    EXPECT_EQ(rig.store->storedLineTranslations("m2", "vi").size(), 1u);
    EXPECT_EQ(rig->translation().meetingID("v1"), "m2");
}

TEST(AppModelTranscriptTranslation, ClearingAllEmptiesTheStoreAndTheScreen) {
    OpenMeeting world;
    world.rig->translation().requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    world.rig->translation().setSelectionTranslation("Xin", "Hello", "p.l3");
    ASSERT_FALSE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());

    world.rig->translation().clearAllTranslations();
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
    EXPECT_EQ(world.rig->translation().translatedParagraphs.get(), Shown{});
    EXPECT_TRUE(world.rig->translation().translatedSelections.get().empty());
    EXPECT_EQ(world.rig->toasts().toast(), "Stored translations deleted");
    // Nothing held any more: asking again goes to the engine.
    world.rig->translation().requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    EXPECT_EQ(world.engine.calls.size(), 2u);
}

TEST(AppModelTranscriptTranslation,
     StoredParagraphsAndLinesAreFoundInTheOpenMeetingFirstThenTheLibrary) {
    AppModelTesting rig{{.screen = Screen::detail("m2", DetailTab::transcript)}};
    rig.store->addMeeting(translationMeeting("m1"), {translationLine("a1", "00:00:01", "First"),
                                                     translationLine("a2", "00:00:02", "meeting")});
    rig.store->addMeeting(translationMeeting("m2"), {translationLine("b1", "00:00:01", "Second")});
    EXPECT_EQ(rig->translation().meetingID("a2"), "m1");
    EXPECT_EQ(rig->translation().meetingID("b1"), "m2");
    EXPECT_EQ(rig->translation().meetingID("zz"), std::nullopt);
    const auto found = rig->translation().storedParagraph("p.a1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->meetingID, "m1");
    EXPECT_EQ(found->paragraph.lineIDs(), (std::vector<std::string>{"a1", "a2"}));
    // A line inside a paragraph starts none.
    EXPECT_FALSE(rig->translation().storedParagraph("p.a2"));
    EXPECT_FALSE(rig->translation().storedParagraph("p"));
    // Away from a meeting, only the recording's meeting is looked in.
    rig->navigation().go(Screen{Screen::Kind::home});
    EXPECT_FALSE(rig->translation().storedParagraph("p.a1"));
    rig.live->setRecordedMeetingID("m1");
    EXPECT_EQ(rig->translation().storedParagraph("p.a1")->meetingID, "m1");
}
