// Translating the transcript on virtual time: refined paragraphs revealed
// word by word and stored, selections, restoring, hiding, retranslating,
// re-targeting and deleting every stored translation.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationGrammar.h"
#include "OrvoUI/Model/TranslationLanguages.h"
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
    // l1 and l2 lie a second apart and leave the speaker at the helper's default, while l3 comes
    // at 30 s from "s2". The grouping therefore gives [l1 l2] and [l3]. A paragraph's key is "p."
    // plus the id of its first line, so the tests below speak of "p.l1" and "p.l3".
    std::vector<TranscriptLine> lines = {
        translationLine("l1", "00:00:01", "Hello"),
        translationLine("l2", "00:00:02", "world"),
        translationLine("l3", "00:00:30", "Next topic please", LineLanguage::en, "s2"),
    };
    ScriptedTranslator engine;  // outlives the model that calls it
    // Members are destroyed in reverse order, so placing the rig after the engine makes the model
    // go first. Swapping the two would leave the model holding a callable into a destroyed engine.
    AppModelTesting rig{{.screen = Screen::detail("m1", DetailTab::transcript)}};

    // The rig already shows m1 when it is built, but the meeting reaches the store only here. The
    // ready state lets the users' own requests past the gate, and the attached callable is what
    // answers them; a test that wants another state sets it afterwards.
    OpenMeeting() {
        rig.store->addMeeting(translationMeeting("m1"), lines);
        Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
        translationOf(*rig).setTranslateTexts(engine.engine());
    }
    // Groups the fixture's own lines anew on each call and never reads the store. A test that
    // edits the stored transcript must group its edited copy itself, or it will ask for the old
    // text.
    std::vector<TranscriptParagraph> paragraphs() const { return standardGrouping(lines); }
    TranscriptParagraph first() const { return paragraphs().at(0); }
    // Returns nullopt for a paragraph without an entry, which keeps "nothing shown" apart from an
    // entry whose text is empty.
    std::optional<std::string> shown(const std::string& key) const {
        const auto& map = translationOf(*rig).translatedParagraphs.get();
        const auto found = map.find(key);
        return found == map.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

// Builds an answer for a batch of one, which is what a paragraph or a selection sends. Batches of
// lines need one result per request, so this does not fit them.
Results answerWith(const std::string& text) {
    return Results{text};
}

}  // namespace

// Guards the assumption the other tests rest on: if the grouping rules changed, "p.l1" would no
// longer cover l1 and l2, and the failures further down would be hard to read.
TEST(AppModelTranscriptTranslation, TheFixtureGroupsAsTheStandardRulesDo) {
    OpenMeeting world;
    ASSERT_EQ(world.paragraphs().size(), 2u);
    EXPECT_EQ(world.first().lineIDs(), (std::vector<std::string>{"l1", "l2"}));
}

TEST(AppModelTranscriptTranslation, AParagraphIsSentOnceAndNotAgainOnceItsTranslationIsHeld) {
    OpenMeeting world;
    // Both requests arrive before the held engine call has run. The second finds the paragraph
    // already being translated and adds no call, although one is the user's and the other
    // automatic.
    translationOf(*world.rig).requestTranslation(world.first(), false);
    translationOf(*world.rig).requestTranslation(world.first(), true);
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{"p.l1"});
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.engine.calls.size(), 1u);
    EXPECT_EQ(world.engine.calls[0], (std::vector<Request>{{"Hello world", "en", "vi"}}));
    // The engine's default answer is "T(Hello world)", which splits at the space into "T(Hello"
    // and "world)". The first word is shown as soon as the answer arrives, and the second needs
    // virtual time to pass.
    EXPECT_EQ(world.shown("p.l1"), "T(Hello");
    world.rig.executor.advance(1.0);
    EXPECT_EQ(world.shown("p.l1"), "T(Hello world)");
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{});

    // With the reveal finished, the held translation answers both kinds of request. The held count
    // of 0 shows that no call was even started, which the number of engine calls alone would not.
    translationOf(*world.rig).requestTranslation(world.first(), false);
    translationOf(*world.rig).requestTranslation(world.first(), true);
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
    // The double space in the first case tells the two ways of showing text apart. Steps before
    // the last join the words with single spaces, and the last puts in the received text
    // unchanged, so "Xin  chao" gets its two spaces back only at 220 ms. With a single word the
    // first step is also the last, so the outer spaces of " Chao " show at once.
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
        translationOf(*world.rig).requestTranslation(world.first(), false);
        // Counting starts after the request, so the changes seen are those the answer and its
        // reveal cause.
        ChangeCounter<AppModel> changes(*world.rig);
        answerEngineCalls(world.rig);
        // The first word appears at this moment, and step n is due n times 55 ms later: the fifth
        // word of the first case at 4 x 55 = 220 ms.
        double at = world.rig.executor.now();
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            if (step > 0) {
                at += 0.055;
                // Looks 1 ms before the step is due, where the previous text must still stand.
                // Without this look, a reveal that ran too fast would pass.
                world.rig.executor.advanceTo(at - 0.001);
                EXPECT_EQ(world.shown("p.l1"), c.steps[step - 1]) << c.what << " before " << step;
                world.rig.executor.advanceTo(at);
            }
            EXPECT_EQ(world.shown("p.l1"), c.steps[step]) << c.what << " step " << step;
        }
        // One change per step: five for the five words, one for a single word. An extra write of
        // an unchanged text would show up here.
        EXPECT_EQ(changes.of(AppModelTranslationTopic::translatedParagraphs), c.steps.size())
            << c.what;
        // A finished reveal must take its task out of the map and leave no timer behind; otherwise
        // the model would go on counting the paragraph as being revealed.
        EXPECT_TRUE(AppModelTesting::translationRevealTasks(*world.rig).empty()) << c.what;
        EXPECT_EQ(world.rig.executor.timerCount(), 0u) << c.what;
    }
}

TEST(AppModelTranscriptTranslation, AHiddenParagraphsLateResultIsNeitherShownNorStored) {
    OpenMeeting world;
    translationOf(*world.rig).requestTranslation(world.first(), false);
    // Hides the paragraph while its engine call is still held, so the answer comes back to a
    // paragraph that no longer wants it.
    translationOf(*world.rig).clearParagraphTranslation("p.l1");
    // The store is told to forget even though nothing has been stored yet. The call names the
    // meeting, the paragraph's line ids, the first line as the row's key, and the target language.
    EXPECT_EQ(world.rig.store->forgetCalls,
              (std::vector<std::string>{"forget(m1, [l1 l2], l1, vi)"}));
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    // Hiding does not call back the engine call: it still runs once, and its result is dropped on
    // return. The paragraph counts as neither translating nor failed afterwards.
    EXPECT_EQ(world.engine.calls.size(), 1u);
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(), Shown{});
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{});
    EXPECT_EQ(translationOf(*world.rig).failedParagraphs.get(), Keys{});
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
}

TEST(AppModelTranscriptTranslation, ARevealedTranslationIsStoredUnderItsSpanKeyWithItsSourceCode) {
    // Built by hand with the same ids, times and texts as the fixture's first paragraph, so the
    // key computed here is also the one the store must receive below.
    const TranscriptParagraph helloWorld(
        {translationLine("l1", "00:00:01", "Hello"), translationLine("l2", "00:00:02", "world")});
    // The key is written out because restoring compares stored keys with freshly computed ones. A
    // change in how it is computed would leave translations already stored without a match.
    EXPECT_EQ(AppModelTranslation::spanKey(helloWorld, "vi"),
              "e39cef89518d99046ed59bce29df5b5ad50a2f73096cc207fe1972b6a2007626");
    // The target language is part of the key, so a translation into one language cannot pass for
    // one into another.
    EXPECT_NE(AppModelTranslation::spanKey(helloWorld, "en"),
              AppModelTranslation::spanKey(helloWorld, "vi"));

    OpenMeeting world;
    // The stored row is filed under the paragraph's first line, "l1", and carries the whole text,
    // the span key and the source code "en". Four words would take 165 ms to reveal, and no time
    // passes before the store is read.
    world.engine.script = [](const auto&) { return answerWith("Xin chào thế giới"); };
    translationOf(*world.rig).requestTranslation(world.first(), false);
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
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
    translationOf(*rig).setTranslateTexts(engine.engine());
    // m9 is in the store but is never named as the recording's meeting. It stands for a meeting
    // the translation must not be attributed to.
    rig.store->addMeeting(translationMeeting("m9"));
    rig.live->start();
    rig.live->addLine(translationLine("l1", "00:00:01", "Hello"));
    rig.live->addLine(translationLine("l2", "00:00:02", "world"));
    // The paragraph is grouped from the live session's lines, and its key is "p.l1" as for a
    // stored meeting. Showing works by that key alone, while storing also needs a meeting id,
    // which l1 does not have here.
    translationOf(*rig).requestTranslation(standardGrouping(rig.live->lines()).front(), true);
    answerEngineCalls(rig);
    rig.executor.advance(1.0);
    EXPECT_EQ(translationOf(*rig).translatedParagraphs.get(), (Shown{{"p.l1", "T(Hello world)"}}));
    EXPECT_TRUE(rig.store->storedParagraphTranslations("m9", "vi").empty());
    EXPECT_FALSE(translationOf(*rig).meetingID("l1"));
}

TEST(AppModelTranscriptTranslation, AFailedRefinementIsMarkedFailedAndOnlyTheUsersOwnToasts) {
    for (const bool automatic : {false, true}) {
        OpenMeeting world;
        // One result without a text: the engine answered but had no translation for the item.
        world.engine.script = [](const auto&) { return Results{std::nullopt}; };
        translationOf(*world.rig).requestTranslation(world.first(), automatic);
        answerEngineCalls(world.rig);
        EXPECT_EQ(translationOf(*world.rig).failedParagraphs.get(), Keys{"p.l1"}) << automatic;
        EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{}) << automatic;
        // The request must be gone after a failure. If it stayed, the paragraph would look as if
        // it were still waiting, and a later retry could be taken for a repeat.
        EXPECT_TRUE(AppModelTesting::paragraphTranslationRequests(*world.rig).empty()) << automatic;
        // The failure mark is the same in both runs; only the toast differs. An automatic request
        // leaves the toast empty, since the user asked for nothing.
        EXPECT_EQ(toastsOf(*world.rig).toast(),
                  automatic ? std::nullopt : std::optional<std::string>("Local translation failed"))
            << automatic;
    }
}

TEST(AppModelTranscriptTranslation, AMixedParagraphGoesOutAsVietnameseInCorrectedText) {
    AppModelTesting rig{{.screen = Screen::detail("m1", DetailTab::transcript)}};
    ScriptedTranslator engine;
    // The other tests run with "vi" as the target. A mixed paragraph counts as Vietnamese, so
    // English is chosen here to make source and target differ and give the engine something to do.
    Staging::set(translationOf(*rig).translationDestination, TranslationDestination::english);
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
    translationOf(*rig).setTranslateTexts(engine.engine());
    const std::vector<TranscriptLine> lines = {
        translationLine("l1", "00:00:01", "chúng ta họp ,ok", LineLanguage::vi),
        translationLine("l2", "00:00:02", "the deadline is friday", LineLanguage::en),
    };
    // Put together directly rather than through the grouping, so that the Vietnamese and the
    // English line are sure to share one paragraph.
    const TranscriptParagraph mixed(lines);
    ASSERT_EQ(mixed.language(0.8), LineLanguage::mixed);
    translationOf(*rig).requestTranslation(mixed, false);
    answerEngineCalls(rig);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.calls[0][0].source, "vi");
    EXPECT_EQ(engine.calls[0][0].target, "en");
    EXPECT_EQ(engine.calls[0][0].text, TranslationGrammar::correct(mixed.plainText(false), "vi"));
    // Keeps the check above from passing emptily: if the correction left the text alone, corrected
    // and plain text would be equal. The stray space in "họp ,ok" gives it something to correct.
    EXPECT_NE(engine.calls[0][0].text, mixed.plainText(false));
}

TEST(AppModelTranscriptTranslation,
     ATargetChangeMidRevealStopsItEmptiesEverythingAndRestoresTheNewTarget) {
    OpenMeeting world;
    const TranscriptParagraph second = world.paragraphs().at(1);
    // An English translation of the second paragraph waits in the store under its matching key,
    // while the target is still Vietnamese. It is the one thing the target change should bring up.
    world.rig.store->storeParagraphTranslation(
        "m1", "en", "l3", {"Next topic, please", AppModelTranslation::spanKey(second, "en"), "en"});
    // The next steps fill each kind of state the change has to empty: a selection card, a
    // paragraph halfway through its reveal, and a failure mark on "p.l3".
    translationOf(*world.rig).setSelectionTranslation("Xin", "Hello", "p.l1");
    translationOf(*world.rig).requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    translationOf(*world.rig).translationDidFail("p.l3", true);
    ASSERT_EQ(world.shown("p.l1"), "T(Hello");
    int saved = 0;
    hooksOf(*world.rig).onTranslationPreferencesChange = [&] { ++saved; };

    // The setter does the whole job before it returns: the checks that follow run without
    // advancing the executor. p.l1 stays empty because its stored translation is filed under "vi"
    // and none exists under "en".
    Staging::set(translationOf(*world.rig).translationDestination, TranslationDestination::english);
    EXPECT_EQ(translationsOf(*world.rig).target(), "en");
    EXPECT_TRUE(AppModelTesting::translationRevealTasks(*world.rig).empty());
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(),
              (Shown{{"p.l3", "Next topic, please"}}));
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{});
    EXPECT_EQ(translationOf(*world.rig).failedParagraphs.get(), Keys{});
    EXPECT_TRUE(translationOf(*world.rig).translatedSelections.get().empty());
    EXPECT_EQ(saved, 1);
    // One second is far longer than the 55 ms left of the old reveal, so a step that had survived
    // would have written "T(Hello world)" by now.
    world.rig.executor.advance(1.0);
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(),
              (Shown{{"p.l3", "Next topic, please"}}));
    // The same target again changes nothing.
    Staging::set(translationOf(*world.rig).translationDestination, TranslationDestination::english);
    EXPECT_EQ(saved, 1);
}

TEST(AppModelTranscriptTranslation, AResultForTheOldTargetIsDropped) {
    OpenMeeting world;
    translationOf(*world.rig).requestTranslation(world.first(), false);
    // The target changes while the call for "vi" is out. Its answer belongs to neither language
    // any more, and so it is missing from both below, including the one it was made for.
    Staging::set(translationOf(*world.rig).translationDestination, TranslationDestination::english);
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(), Shown{});
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "en").empty());
}

TEST(AppModelTranscriptTranslation,
     RestoringSkipsAnEditedParagraphAndAnswersARepeatedAskWithoutTheEngine) {
    OpenMeeting world;
    const auto paragraphs = world.paragraphs();
    // Each paragraph is stored under the key of its original text, so both would be restored if
    // the transcript had stayed as it was.
    for (const auto& paragraph : paragraphs) {
        world.rig.store->storeParagraphTranslation(
            "m1", "vi", paragraph.lines.front().id,
            {"Stored " + paragraph.id(), AppModelTranslation::spanKey(paragraph, "vi"), "en"});
    }
    // Changing l3's text changes the span key of "p.l3". The stored row keeps its old key, no
    // longer matches and is skipped, while "p.l1" still matches.
    auto edited = world.lines;
    edited[2].text = "Next topic, right now";
    world.rig.store->setTranscript("m1", edited);

    Staging::set(translationOf(*world.rig).autoTranslateTranscript, true);
    translationOf(*world.rig).restoreStoredTranslations("m1");
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(),
              (Shown{{"p.l1", "Stored p.l1"}}));
    // Opening a meeting queues nothing, automatic translation or not.
    EXPECT_FALSE(translationsOf(*world.rig).isBusy());
    world.rig.executor.advance(1.0);
    EXPECT_TRUE(world.engine.calls.empty());

    // The first request is answered by what was just restored. The second carries the edited text,
    // for which nothing is held, so the single engine call must be for it.
    translationOf(*world.rig).requestTranslation(paragraphs.at(0), false);
    translationOf(*world.rig).requestTranslation(standardGrouping(edited).at(1), true);
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.engine.calls.size(), 1u);
    EXPECT_EQ(world.engine.texts(0), (std::vector<std::string>{"Next topic, right now"}));
}

TEST(AppModelTranscriptTranslation, SelectionsAreTranslatedShownAndNeverStored) {
    OpenMeeting world;
    // A selection is trimmed before anything else. Nothing is left of this one, so it opens no
    // card and starts no call.
    translationOf(*world.rig).requestSelectionTranslation(world.first(), " \n\t ");
    EXPECT_TRUE(translationOf(*world.rig).translatedSelections.get().empty());
    EXPECT_EQ(world.rig.executor.heldCount(), 0u);

    world.engine.script = [](const auto&) { return answerWith("Xin chào"); };
    // The card opens at once with the trimmed text and an empty translation, before the engine has
    // answered. The same trimmed text is what the engine gets.
    translationOf(*world.rig).requestSelectionTranslation(world.first(), "  Hello\n");
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get(),
              (std::map<std::string, TranslationSelection>{{"p.l1", {"Hello", ""}}}));
    answerEngineCalls(world.rig);
    EXPECT_EQ(world.engine.calls[0], (std::vector<Request>{{"Hello", "en", "vi"}}));
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get().at("p.l1"),
              (TranslationSelection{"Hello", "Xin"}));
    // A selection's reveal is filed under "selection:" plus the paragraph's key, which keeps it
    // apart from anything filed under the bare key.
    EXPECT_TRUE(AppModelTesting::translationRevealTasks(*world.rig).count("selection:p.l1"));
    // Two words need one step after the first, so 55 ms complete the text.
    world.rig.executor.advance(0.055);
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get().at("p.l1"),
              (TranslationSelection{"Hello", "Xin chào"}));
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(), Shown{});

    translationOf(*world.rig).clearSelectionTranslation("p.l1");
    EXPECT_TRUE(translationOf(*world.rig).translatedSelections.get().empty());

    // A new selection while the last one is still being revealed: the old
    // reveal stops and leaves the new card alone.
    world.engine.script = [](const auto&) { return answerWith("Xin chào các bạn"); };
    translationOf(*world.rig).requestSelectionTranslation(world.first(), "Hello");
    answerEngineCalls(world.rig);
    translationOf(*world.rig).requestSelectionTranslation(world.first(), "world");
    // The first answer has four words and would be complete after 3 x 55 = 165 ms. Advancing 200
    // ms would therefore overwrite the new card if the old reveal were still running; the card
    // stays empty because its own call is held.
    world.rig.executor.advance(0.2);
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get().at("p.l1"),
              (TranslationSelection{"world", ""}));
    answerEngineCalls(world.rig);
    world.rig.executor.advance(0.2);
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get().at("p.l1"),
              (TranslationSelection{"world", "Xin chào các bạn"}));
    translationOf(*world.rig).clearSelectionTranslation("p.l1");

    // An exception from the engine takes the open card away instead of leaving it empty, and the
    // user gets the same toast as for a failed paragraph.
    world.engine.script = [](const auto&) -> Results { throw std::runtime_error("engine lost"); };
    translationOf(*world.rig).requestSelectionTranslation(world.first(), "world");
    answerEngineCalls(world.rig);
    EXPECT_TRUE(translationOf(*world.rig).translatedSelections.get().empty());
    EXPECT_EQ(toastsOf(*world.rig).toast(), "Local translation failed");
}

TEST(AppModelTranscriptTranslation,
     RetranslatingWholeRefinesAgainAndLineByLineQueuesAtVisiblePriority) {
    {
        OpenMeeting world;
        translationOf(*world.rig).setParagraphTranslation("Old", "p.l1");
        // Marks "Hello world" as already translated into "vi", the entry by which a repeated
        // request is answered without the engine. Retranslating has to drop it along with the
        // shown text, or the call expected below would never come.
        AppModelTesting::paragraphTranslationResults(*world.rig)["p.l1"] = "vi|Hello world";
        translationOf(*world.rig).retranslate(world.first(), true);
        EXPECT_EQ(world.shown("p.l1"), std::nullopt);
        EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{"p.l1"});
        answerEngineCalls(world.rig);
        EXPECT_EQ(world.engine.texts(0), (std::vector<std::string>{"Hello world"}));
    }
    OpenMeeting world;
    translationOf(*world.rig)
        .translateLines({world.lines[2]}, "m1", TranslationCoordinator::Priority::backlog);
    translationOf(*world.rig).retranslate(world.first(), false);
    // Going line by line hands the paragraph's lines to the coordinator, so the paragraph itself
    // is not marked as translating.
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{});
    // Virtual time has to pass for the queued lines to go out. Both queueings happened before
    // that, so they share one call.
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    ASSERT_EQ(world.engine.calls.size(), 1u);
    // The paragraph's lines lead the batch, ahead of the backlog queued first.
    EXPECT_EQ(world.engine.texts(0),
              (std::vector<std::string>{"Hello", "world", "Next topic please"}));
    EXPECT_EQ(translationsOf(*world.rig).text("l1"), "T(Hello)");
}

TEST(AppModelTranscriptTranslation, RetryReQueuesFailedLinesAndAFailedRefinement) {
    OpenMeeting world;
    // As many empty results as there are requests, so the script fails a batch of lines as well as
    // a single paragraph.
    world.engine.script = [](const std::vector<Request>& requests) {
        return Results(requests.size());
    };
    translationOf(*world.rig)
        .translateLines(world.first().lines, "m1", TranslationCoordinator::Priority::backlog);
    // The same paragraph now waits twice, line by line in the coordinator and as a whole. Both
    // must have failed before a retry can show that it picks up both.
    translationOf(*world.rig).requestTranslation(world.first(), false);
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    ASSERT_EQ(translationOf(*world.rig).failedParagraphs.get(), Keys{"p.l1"});
    ASSERT_EQ(translationsOf(*world.rig).entry("l1")->state,
              TranslationCoordinator::Entry::State::failed());
    // An empty script brings back the default "T(...)" answers.
    world.engine.script = {};
    world.engine.calls.clear();

    translationOf(*world.rig).retryTranslation(world.first());
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{"p.l1"});
    // The quarter second sends out the queued lines, answering serves them and the refinement
    // together, and the last second completes the reveal of the paragraph.
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    EXPECT_EQ(translationsOf(*world.rig).text("l1"), "T(Hello)");
    EXPECT_EQ(world.shown("p.l1"), "T(Hello world)");
    EXPECT_EQ(translationOf(*world.rig).failedParagraphs.get(), Keys{});
}

TEST(AppModelTranscriptTranslation, TheUsersCommandsStopAtTheGate) {
    OpenMeeting world;
    Staging::set(translationOf(*world.rig).translationEngine,
                 TranslationEngineState::downloading({}));
    // Each of these five is the user's own command and must end at the gate: no mark, no card, no
    // queue entry. Time then passes, so work that had been queued by mistake would reach the
    // engine and be counted.
    translationOf(*world.rig).translateAll();
    translationOf(*world.rig).requestTranslation(world.first(), false);
    translationOf(*world.rig).requestSelectionTranslation(world.first(), "Hello");
    translationOf(*world.rig).retryTranslation(world.first());
    translationOf(*world.rig).retranslate(world.first(), false);
    world.rig.executor.advance(1.0);
    answerEngineCalls(world.rig);
    EXPECT_TRUE(world.engine.calls.empty());
    EXPECT_EQ(toastsOf(*world.rig).toast(), "The translation model is still downloading.");
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(), Keys{});
    EXPECT_TRUE(translationOf(*world.rig).translatedSelections.get().empty());
    // An automatic request goes ahead and fails quietly without an engine.
    toastsOf(*world.rig).showToast("Other");
    // Takes the engine away, so the automatic request below has nothing to call and fails once the
    // queued work has run. The toast "Other" would be replaced if that failure spoke up.
    translationOf(*world.rig).setTranslationNeedsDownload();
    translationOf(*world.rig).requestTranslation(world.first(), true);
    world.rig.executor.runQueued();
    EXPECT_EQ(translationOf(*world.rig).failedParagraphs.get(), Keys{"p.l1"});
    EXPECT_EQ(toastsOf(*world.rig).toast(), "Other");
}

TEST(AppModelTranscriptTranslation, TranslateAllQueuesTheTranscriptOnScreenAndTheLiveOneElsewhere) {
    OpenMeeting world;
    // Three lines are queued from the meeting on screen. The batch goes out as single lines, not
    // paragraphs, and each line gets a stored row of its own.
    translationOf(*world.rig).translateAll();
    world.rig.executor.advance(0.25);
    answerEngineCalls(world.rig);
    EXPECT_EQ(world.engine.texts(0),
              (std::vector<std::string>{"Hello", "world", "Next topic please"}));
    // Stored for the meeting on screen.
    EXPECT_EQ(world.rig.store->storedLineTranslations("m1", "vi").size(), 3u);

    AppModelTesting rig;
    ScriptedTranslator engine;
    Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
    translationOf(*rig).setTranslateTexts(engine.engine());
    rig.store->addMeeting(translationMeeting("m2"));
    rig.live->start();
    rig.live->addLine(translationLine("v1", "00:00:01", "Live words"));
    // Ties the live lines to a stored meeting. This gives v1 a meeting id, and with it a place to
    // store its translation.
    rig.live->setRecordedMeetingID("m2");
    translationOf(*rig).translateAll();
    rig.executor.advance(0.25);
    answerEngineCalls(rig);
    EXPECT_EQ(engine.texts(0), (std::vector<std::string>{"Live words"}));
    EXPECT_EQ(rig.store->storedLineTranslations("m2", "vi").size(), 1u);
    EXPECT_EQ(translationOf(*rig).meetingID("v1"), "m2");
}

TEST(AppModelTranscriptTranslation, ClearingAllEmptiesTheStoreAndTheScreen) {
    OpenMeeting world;
    translationOf(*world.rig).requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    world.rig.executor.advance(1.0);
    // Set on the other paragraph, so the screen holds both a paragraph translation and a selection
    // when everything is cleared.
    translationOf(*world.rig).setSelectionTranslation("Xin", "Hello", "p.l3");
    ASSERT_FALSE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());

    translationOf(*world.rig).clearAllTranslations();
    EXPECT_TRUE(world.rig.store->storedParagraphTranslations("m1", "vi").empty());
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(), Shown{});
    EXPECT_TRUE(translationOf(*world.rig).translatedSelections.get().empty());
    EXPECT_EQ(toastsOf(*world.rig).toast(), "Stored translations deleted");
    // Nothing held any more: asking again goes to the engine.
    translationOf(*world.rig).requestTranslation(world.first(), false);
    answerEngineCalls(world.rig);
    // One call from before the clearing and one after. Had only the shown texts been emptied, the
    // held result would have answered the second request and the count would still be 1.
    EXPECT_EQ(world.engine.calls.size(), 2u);
}

TEST(AppModelTranscriptTranslation,
     StoredParagraphsAndLinesAreFoundInTheOpenMeetingFirstThenTheLibrary) {
    AppModelTesting rig{{.screen = Screen::detail("m2", DetailTab::transcript)}};
    rig.store->addMeeting(translationMeeting("m1"), {translationLine("a1", "00:00:01", "First"),
                                                     translationLine("a2", "00:00:02", "meeting")});
    rig.store->addMeeting(translationMeeting("m2"), {translationLine("b1", "00:00:01", "Second")});
    // a2 is not in the open meeting m2, so the search goes on to the library. An id found nowhere
    // gives nullopt rather than the open meeting.
    EXPECT_EQ(translationOf(*rig).meetingID("a2"), "m1");
    EXPECT_EQ(translationOf(*rig).meetingID("b1"), "m2");
    EXPECT_EQ(translationOf(*rig).meetingID("zz"), std::nullopt);
    const auto found = translationOf(*rig).storedParagraph("p.a1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->meetingID, "m1");
    EXPECT_EQ(found->paragraph.lineIDs(), (std::vector<std::string>{"a1", "a2"}));
    // A line inside a paragraph starts none.
    EXPECT_FALSE(translationOf(*rig).storedParagraph("p.a2"));
    // A key without a line id must be turned down as well, not matched to some first paragraph.
    EXPECT_FALSE(translationOf(*rig).storedParagraph("p"));
    // Away from a meeting, only the recording's meeting is looked in.
    navigationOf(*rig).go(Screen{Screen::Kind::home});
    EXPECT_FALSE(translationOf(*rig).storedParagraph("p.a1"));
    // The screen is still home, so naming m1 as the recording's meeting is the one thing that
    // makes the same key findable again.
    rig.live->setRecordedMeetingID("m1");
    EXPECT_EQ(translationOf(*rig).storedParagraph("p.a1")->meetingID, "m1");
}
