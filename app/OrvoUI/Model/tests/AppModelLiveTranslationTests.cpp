// The live feed on virtual time over the kit's live session, and what the
// transcript views read and do with a paragraph's translation.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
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
using EntryState = TranslationCoordinator::Entry::State;
using Kind = EntryState::Kind;
using Status = LineTranslationStatus;

namespace {

// A recording with automatic translation on and an engine whose calls wait
// until the test answers them.
struct LiveFeedRig {
    ScriptedTranslator engine;  // outlives the model that calls it
    // Members are destroyed in reverse order of declaration, so the model goes first and its
    // engine callable never points at a destroyed translator.
    AppModelTesting rig;

    // Puts the engine state, the callable and the automatic switch in place before the recording
    // starts, so the first queued pass already sees them. With attach false no callable is given,
    // yet the state still reads ready until a test stages another one.
    explicit LiveFeedRig(bool attach = true) {
        Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
        if (attach) translationOf(*rig).setTranslateTexts(engine.engine());
        Staging::set(translationOf(*rig).autoTranslateTranscript, true);
        rig.live->start();
        rig.executor.runQueued();
    }
    // Runs only the work already queued and leaves the virtual clock where it is. No engine call
    // is answered here, so a line that was taken up is still pending when this returns.
    void add(const TranscriptLine& line) {
        rig.live->addLine(line);
        rig.executor.runQueued();
    }
    // Four rounds of one virtual second, each followed by answering the calls that wait by then.
    // Work that starts only after an answer is picked up by a later round, which a single longer
    // advance would not do.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            rig.executor.advance(1.0);
            answerEngineCalls(rig);
        }
    }
    // An empty result means that the coordinator has no entry for the line, which tests keep apart
    // from an entry of any kind.
    std::optional<Kind> kind(const std::string& lineID) const {
        const auto entry = translationsOf(*rig).entry(lineID);
        if (!entry) return std::nullopt;
        return entry->state.kind;
    }
    std::optional<std::string> text(const std::string& lineID) const {
        return translationsOf(*rig).text(lineID);
    }
    std::size_t entries() const { return translationsOf(*rig).entries().size(); }
};

std::vector<TranscriptLine> numberedLiveLines(int count) {
    std::vector<TranscriptLine> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back(translationLine("l" + std::to_string(i), "00:00:0" + std::to_string(i),
                                        "line " + std::to_string(i)));
    }
    return lines;
}

}  // namespace

// Separates the two halves of a pass. Without a recorded meeting the context stays pending; once
// the meeting is known, its id is adopted and the context is handed over, and still no entry is
// made and no engine call goes out.
TEST(AppModelLiveTranslation, WithAutomaticTranslationOffLinesAreAdoptedAndContextAttachedOnly) {
    LiveFeedRig world;
    Staging::set(translationOf(*world.rig).autoTranslateTranscript, false);
    Staging::set(contextOf(*world.rig).pendingContext,
                 std::vector<AttachedContext::Item>{{.id = "c", .text = "t"}});
    world.add(translationLine("l1", "00:00:01", "Hello"));
    world.settle();
    EXPECT_EQ(world.entries(), 0u);
    EXPECT_FALSE(contextOf(*world.rig).pendingContext.get().empty());
    world.rig.live->setRecordedMeetingID("m1");
    // The new meeting id is only noticed by a queued pass, so the checks below would see the old
    // state without this.
    world.rig.executor.runQueued();
    EXPECT_EQ(AppModelTesting::liveTranslationMeetingID(*world.rig), "m1");
    EXPECT_TRUE(contextOf(*world.rig).pendingContext.get().empty());
    EXPECT_EQ(world.entries(), 0u);
    EXPECT_TRUE(world.engine.calls.empty());
}

// The rig is built without a callable, so only the engine state decides. A loading engine may
// still turn up, so the line waits as pending; in the two other states no entry is made at all. No
// case raises a toast.
TEST(AppModelLiveTranslation, OnlyALoadingEngineQueuesWithoutAnEngine) {
    struct Case {
        const char* name;
        TranslationEngineState state;
        bool queued;
    };
    const std::vector<Case> cases = {
        {"loading", TranslationEngineState::loading(), true},
        {"needs download", TranslationEngineState::needsDownload(), false},
        {"unavailable", TranslationEngineState::unavailable("no"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveFeedRig world(false);
        // Replaces the ready state staged by the constructor, and has to come before the line is
        // added because the pass made there reads it.
        Staging::set(translationOf(*world.rig).translationEngine, c.state);
        world.add(translationLine("l1", "00:00:01", "Hello"));
        EXPECT_EQ(world.kind("l1"), c.queued ? std::optional<Kind>(Kind::pending) : std::nullopt);
        EXPECT_EQ(toastsOf(*world.rig).toast(), std::nullopt);
    }
}

TEST(AppModelLiveTranslation, TheLastFourLinesAreOfferedAgainOnEveryPass) {
    struct Case {
        const char* name;
        int count;
        int revised;  // 1-based
        bool retranslated;
    };
    const std::vector<Case> cases = {
        {"first of three", 3, 1, true},
        {"third of three", 3, 3, true},
        {"second of six", 6, 2, false},
        {"third of six", 6, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveFeedRig world;
        std::vector<TranscriptLine> lines = numberedLiveLines(c.count);
        world.rig.live->setLines(lines);
        world.rig.executor.runQueued();
        world.settle();
        const std::string id = "l" + std::to_string(c.revised);
        // The old wording must have been translated first, so that the last check compares a
        // second translation with a first one and not with a line that was still waiting.
        ASSERT_EQ(world.text(id), "T(line " + std::to_string(c.revised) + ")");
        // The id stays and only the text changes, so a difference in the result comes from the
        // revision. The position is counted from 1, hence the subtraction.
        lines[c.revised - 1].text = "revised";
        world.rig.live->setLines(lines);
        world.rig.executor.runQueued();
        world.settle();
        EXPECT_EQ(world.text(id),
                  c.retranslated
                      ? std::optional<std::string>("T(revised)")
                      : std::optional<std::string>("T(line " + std::to_string(c.revised) + ")"));
    }
}

// Follows the set of fed ids through its life: filled by a pass, reduced when a line disappears
// from the session, and emptied together with the last paragraph and the meeting id once the
// session is idle.
TEST(AppModelLiveTranslation, ARemovedLineIsForgottenAndIdleEmptiesTheBookkeeping) {
    LiveFeedRig world;
    world.rig.live->setLines(numberedLiveLines(3));
    world.rig.executor.runQueued();
    world.settle();
    EXPECT_EQ(AppModelTesting::liveTranslationFed(*world.rig),
              (std::set<std::string>{"l1", "l2", "l3"}));
    auto lines = numberedLiveLines(3);
    // Drops "l2" from the middle. One queued pass is enough for both its entry and its fed id to
    // go; no virtual time has to elapse.
    lines.erase(lines.begin() + 1);
    world.rig.live->setLines(lines);
    world.rig.executor.runQueued();
    EXPECT_EQ(world.kind("l2"), std::nullopt);
    EXPECT_EQ(AppModelTesting::liveTranslationFed(*world.rig), (std::set<std::string>{"l1", "l3"}));
    // With refinement on, the next added line leaves a last live paragraph behind. The assertion
    // below makes sure there is one, otherwise its absence after the finish would prove nothing.
    Staging::set(translationOf(*world.rig).refineParagraphTranslations, true);
    world.add(translationLine("l4", "00:00:04", "more"));
    ASSERT_TRUE(AppModelTesting::lastLiveParagraph(*world.rig).has_value());
    world.rig.live->setRecordedMeetingID("m1");
    world.rig.executor.runQueued();
    // Finishing is a task that has to be driven to its end, and the queued run after it lets the
    // feed react to the idle state.
    world.rig.executor.runUntilDone(world.rig.live->finish());
    world.rig.executor.runQueued();
    EXPECT_TRUE(AppModelTesting::liveTranslationFed(*world.rig).empty());
    EXPECT_FALSE(AppModelTesting::lastLiveParagraph(*world.rig).has_value());
    EXPECT_EQ(AppModelTesting::liveTranslationMeetingID(*world.rig), std::nullopt);
}

// A plan that differs from the applied one is planted as a marker. While it survives, the
// residency was not applied again; when the first value returns, it was. Adding a line and pausing
// both leave the marker alone, and only finishing removes it.
TEST(AppModelLiveTranslation, TheResidencyIsAppliedOnlyWhenBeingIdleFlips) {
    LiveFeedRig world;
    const auto applied = translationOf(*world.rig).translationPlan.get();
    // Picks whichever plan is not in force, so the test does not depend on which one the rig's
    // settings lead to.
    const auto other = applied == ModelResidency::TranslationPlan::run
                           ? ModelResidency::TranslationPlan::afterRecording
                           : ModelResidency::TranslationPlan::run;
    Staging::set(translationOf(*world.rig).translationPlan, other);
    world.add(translationLine("l1", "00:00:01", "Hello"));
    world.rig.live->pause();
    world.rig.executor.runQueued();
    EXPECT_EQ(translationOf(*world.rig).translationPlan.get(), other);
    world.rig.executor.runUntilDone(world.rig.live->finish());
    world.rig.executor.runQueued();
    EXPECT_EQ(AppModelTesting::lastLiveState(*world.rig), LiveState::idle);
    EXPECT_EQ(translationOf(*world.rig).translationPlan.get(), applied);
}

// The display mode governs what is shown and not what is fed, so the line has its entry right
// after the pass.
TEST(AppModelLiveTranslation, WithTheDisplayOffLinesAreStillQueued) {
    LiveFeedRig world;
    Staging::set(translationOf(*world.rig).translationDisplayMode, TranslationDisplayMode::off);
    world.add(translationLine("l1", "00:00:01", "Hello"));
    EXPECT_EQ(world.kind("l1"), Kind::pending);
}

// The speakers split the lines into a1, then b1 and b2, then c1. The start of b1 closes a
// paragraph of one line, which is not refined. The pair stays untouched while it is the last
// paragraph and is refined when c1 begins the next one. A paragraph's key is "p." and the id of
// its first line, hence "p.b1".
TEST(AppModelLiveTranslation, AOneLineParagraphIsNeverRefinedATwoLineOneWhenTheNextStarts) {
    LiveFeedRig world;
    Staging::set(translationOf(*world.rig).refineParagraphTranslations, true);
    world.add(translationLine("a1", "00:00:01", "Alone here", LineLanguage::en, "s1"));
    world.add(translationLine("b1", "00:00:03", "First of two", LineLanguage::en, "s2"));
    world.add(translationLine("b2", "00:00:04", "second of two", LineLanguage::en, "s2"));
    EXPECT_TRUE(translationOf(*world.rig).translatingParagraphs.get().empty());
    world.add(translationLine("c1", "00:00:06", "Another speaker", LineLanguage::en, "s1"));
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(),
              (std::set<std::string>{"p.b1"}));
}

// No further line arrives to close the paragraph here, so the pause itself has to be what sets off
// the refinement.
TEST(AppModelLiveTranslation, APauseRefinesTheLastParagraphOfTwoLines) {
    LiveFeedRig world;
    Staging::set(translationOf(*world.rig).refineParagraphTranslations, true);
    world.add(translationLine("b1", "00:00:03", "First of two"));
    world.add(translationLine("b2", "00:00:04", "second of two"));
    EXPECT_TRUE(translationOf(*world.rig).translatingParagraphs.get().empty());
    world.rig.live->pause();
    world.rig.executor.runQueued();
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(),
              (std::set<std::string>{"p.b1"}));
}

// Queries and actions.

namespace {

// A paragraph on show without a running recording: entries are planted directly, and the actions
// are called as a view would call them. The engine is declared before the rig for the same reason
// as in LiveFeedRig.
struct ShownParagraphRig {
    ScriptedTranslator engine;
    AppModelTesting rig;
    std::vector<TranscriptLine> lines = {translationLine("l1", "00:00:01", "Hello"),
                                         translationLine("l2", "00:00:02", "world")};

    ShownParagraphRig() {
        Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
        translationOf(*rig).setTranslateTexts(engine.engine());
        Staging::set(translationOf(*rig).translationDisplayMode, TranslationDisplayMode::inline_);
    }
    // Groups the lines afresh on each call and takes the first paragraph, whose key is "p.l1". An
    // empty list would make at throw.
    TranscriptParagraph paragraph() const { return standardGrouping(lines).at(0); }
    void entries(std::map<std::string, EntryState> states) {
        translationsOf(*rig).setForPreview(states);
    }
    // The callable for the lines captures this rig, so the returned actions must not be used after
    // the rig is gone. The meeting id "m9" is the one under which
    // TranslateAllQueuesBehindVisibleLinesForItsMeeting later finds the stored texts.
    ParagraphActions::Translation actions() {
        return translationOf(*rig).translationActions(
            paragraph(), [this] { return lines; }, std::optional<std::string>("m9"));
    }
};

}  // namespace

// A line without an entry and a line already in the target language look the same to the view: no
// text and no status. Only a finished entry carries text. The second report leaves out lines that
// have no status, so it counts "l1" in three of the five cases.
TEST(AppModelLiveTranslation, EntriesMapToLineTextsAndStatuses) {
    struct Case {
        const char* name;
        std::optional<EntryState> entry;
        std::optional<std::string> text;
        std::optional<Status> status;
    };
    const std::vector<Case> cases = {
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"same language", EntryState::sameLanguage(), std::nullopt, std::nullopt},
        {"pending", EntryState::pending(), std::nullopt, Status::pending},
        {"failed", EntryState::failed(), std::nullopt, Status::failed},
        {"done", EntryState::done("Xin chào"), "Xin chào", Status::done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownParagraphRig world;
        // "l2" is pending in each case, so the paragraph has a state to look at even when "l1"
        // adds nothing to it.
        std::map<std::string, EntryState> states{{"l2", EntryState::pending()}};
        if (c.entry) states["l1"] = *c.entry;
        world.entries(states);
        const auto state = translationOf(*world.rig).translationState(world.paragraph());
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->lines.at(0), (TranslationBlock::Line{"l1", c.text, c.status}));
        EXPECT_EQ(state->target, "vi");
        const auto reported = translationOf(*world.rig).lineTranslationStates(world.paragraph());
        EXPECT_EQ(reported.lines.count("l1"), c.status ? 1u : 0u);
    }
}

// Turning the display off hides the block, but the report per line still lists both finished
// lines.
TEST(AppModelLiveTranslation, DisplayOffOrAllSameLanguageGivesNoState) {
    ShownParagraphRig world;
    world.entries({{"l1", EntryState::done("a")}, {"l2", EntryState::done("b")}});
    Staging::set(translationOf(*world.rig).translationDisplayMode, TranslationDisplayMode::off);
    EXPECT_EQ(translationOf(*world.rig).translationState(world.paragraph()), std::nullopt);
    EXPECT_EQ(translationOf(*world.rig).lineTranslationStates(world.paragraph()).lines.size(), 2u);
    // The display goes back on first, so the missing state below can only come from both lines
    // being in the target language.
    Staging::set(translationOf(*world.rig).translationDisplayMode,
                 TranslationDisplayMode::sideBySide);
    world.entries({{"l1", EntryState::sameLanguage()}, {"l2", EntryState::sameLanguage()}});
    EXPECT_EQ(translationOf(*world.rig).translationState(world.paragraph()), std::nullopt);
}

// The display is switched before the engine matters: with an unavailable engine the mode still
// changes to side by side, and no paragraph is marked as translating.
TEST(AppModelLiveTranslation, TranslatingAParagraphWithTheDisplayOffShowsSideBySideFirst) {
    ShownParagraphRig world;
    Staging::set(translationOf(*world.rig).translationDisplayMode, TranslationDisplayMode::off);
    Staging::set(translationOf(*world.rig).translationEngine,
                 TranslationEngineState::unavailable("gone"));
    world.actions().onTranslateParagraph();
    EXPECT_EQ(translationOf(*world.rig).translationDisplayMode.get(),
              TranslationDisplayMode::sideBySide);
    EXPECT_TRUE(translationOf(*world.rig).translatingParagraphs.get().empty());
}

// Checks the switch of the display and the pending entries only. The order against other waiting
// lines is seen in TranslateAllQueuesBehindVisibleLinesForItsMeeting, where the engine is called.
TEST(AppModelLiveTranslation, TranslateAllQueuesEveryLineAtBacklog) {
    ShownParagraphRig world;
    Staging::set(translationOf(*world.rig).translationDisplayMode, TranslationDisplayMode::off);
    world.actions().onTranslateAll();
    EXPECT_EQ(translationOf(*world.rig).translationDisplayMode.get(),
              TranslationDisplayMode::sideBySide);
    ASSERT_TRUE(translationsOf(*world.rig).entry("l1").has_value());
    EXPECT_EQ(translationsOf(*world.rig).entry("l1")->state.kind, Kind::pending);
    EXPECT_EQ(translationsOf(*world.rig).entry("l2")->state.kind, Kind::pending);
}

// The presence of a whole translation under "p.l1" decides the path. With it, the paragraph is
// refined again as one; without it, as in the second rig, the failed lines return to pending and
// no paragraph is marked.
TEST(AppModelLiveTranslation, RetranslateRefinesARefinedParagraphElseRequeuesItsLines) {
    ShownParagraphRig world;
    Staging::set(translationOf(*world.rig).translatedParagraphs, {{"p.l1", "whole"}});
    world.actions().onRetranslate();
    EXPECT_EQ(translationOf(*world.rig).translatingParagraphs.get(),
              (std::set<std::string>{"p.l1"}));

    ShownParagraphRig lines;
    lines.entries({{"l1", EntryState::failed()}, {"l2", EntryState::failed()}});
    lines.actions().onRetranslate();
    EXPECT_TRUE(translationOf(*lines.rig).translatingParagraphs.get().empty());
    EXPECT_EQ(translationsOf(*lines.rig).entry("l1")->state.kind, Kind::pending);
}

// Each map also holds a foreign key, "p.x", which has to survive. This shows that an action
// removes its own paragraph's entry and does not empty the map.
TEST(AppModelLiveTranslation, HideAndClearSelectionClearByParagraphKey) {
    ShownParagraphRig world;
    Staging::set(translationOf(*world.rig).translatedParagraphs,
                 {{"p.l1", "whole"}, {"p.x", "other"}});
    Staging::set(translationOf(*world.rig).translatedSelections,
                 {{"p.l1", {"Hello", "Xin"}}, {"p.x", {"a", "b"}}});
    const auto actions = world.actions();
    actions.onHide();
    EXPECT_EQ(translationOf(*world.rig).translatedParagraphs.get(),
              (std::map<std::string, std::string>{{"p.x", "other"}}));
    actions.onClearSelection();
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get().count("p.l1"), 0u);
    EXPECT_EQ(translationOf(*world.rig).translatedSelections.get().count("p.x"), 1u);
}

// The actions are made while the model lives and called after it is gone. The expired pointer
// proves that they do not keep it alive; the calls then have to return without reaching it, and
// simply getting to the end is the result.
TEST(AppModelLiveTranslation, ClosuresOfAReleasedModelDoNothing) {
    ShownParagraphRig world;
    const auto actions = world.actions();
    const std::weak_ptr<AppModel> released = world.rig.release();
    EXPECT_TRUE(released.expired());
    actions.onTranslateParagraph();
    actions.onTranslateAll();
    actions.onTranslateSelection("x");
    actions.onRetry();
    actions.onRetranslate();
    actions.onHide();
    actions.onClearSelection();
    actions.onLiveTranslationChanged(true);
    actions.onDisplayModeChanged(TranslationDisplayMode::off);
}

TEST(AppModelLiveTranslation, ChangesInOneTurnMakeOnePassAfterThem) {
    LiveFeedRig world;
    // Measures passes by how often the session's lines are read. All the changes are made before
    // the queue runs, so they fall into one turn.
    const auto readsOfOneTurn = [&](const std::vector<TranscriptLine>& added) {
        const int before = world.rig.live->linesReads;
        for (const TranscriptLine& line : added) world.rig.live->addLine(line);
        world.rig.executor.runQueued();
        return world.rig.live->linesReads - before;
    };
    const int one = readsOfOneTurn({translationLine("a", "00:00:01", "one")});
    // Without this, two counts of zero would be equal and the comparison below would hold with no
    // pass at all.
    ASSERT_GT(one, 0);
    // The queue is not run here on purpose: this change waits and shares its turn with the two
    // lines added next.
    world.rig.live->setRecordedMeetingID("m1");
    const int three = readsOfOneTurn(
        {translationLine("b", "00:00:02", "two"), translationLine("c", "00:00:03", "three")});
    EXPECT_EQ(three, one) << "a line, a stored meeting and a line: one pass";
    // The pass ran after the last change: it saw every line.
    EXPECT_EQ(world.kind("c"), Kind::pending);
    EXPECT_EQ(AppModelTesting::liveTranslationMeetingID(*world.rig), "m1");
}

// The backlog is queued first and the visible line second, with no time passing between them, yet
// the first text the engine gets is "visible". So priority outranks the order of arrival.
TEST(AppModelLiveTranslation, TranslateAllQueuesBehindVisibleLinesForItsMeeting) {
    ShownParagraphRig world;
    world.rig.store->addMeeting(translationMeeting("m9"));
    world.actions().onTranslateAll();
    translationsOf(*world.rig)
        .translate({translationLine("v1", "00:00:05", "visible")}, "m9",
                   TranslationCoordinator::Priority::visible);
    for (int i = 0; i < 4; ++i) {
        world.rig.executor.advance(1.0);
        answerEngineCalls(world.rig);
    }
    ASSERT_FALSE(world.engine.calls.empty());
    EXPECT_EQ(world.engine.texts(0).front(), "visible");
    EXPECT_EQ(translationsOf(*world.rig).text("l1"), "T(Hello)");
    // Three texts are stored for the meeting: "l1" and "l2" from the action and "v1" from the
    // direct request, all under the target "vi".
    EXPECT_EQ(world.rig.store->storedLineTranslations("m9", "vi").size(), 3u);
}

// The mirror image of the previous test: a backlog line is already waiting when the failed lines
// are queued again, and "Hello" still comes first in the first call.
TEST(AppModelLiveTranslation, RetranslatedLinesGoBeforeTheBacklog) {
    ShownParagraphRig world;
    world.entries({{"l1", EntryState::failed()}, {"l2", EntryState::failed()}});
    translationsOf(*world.rig)
        .translate({translationLine("b1", "00:00:09", "waiting")}, std::nullopt,
                   TranslationCoordinator::Priority::backlog);
    world.actions().onRetranslate();
    for (int i = 0; i < 4; ++i) {
        world.rig.executor.advance(1.0);
        answerEngineCalls(world.rig);
    }
    ASSERT_FALSE(world.engine.calls.empty());
    EXPECT_EQ(world.engine.texts(0).front(), "Hello");
    EXPECT_EQ(translationsOf(*world.rig).text("l2"), "T(world)");
}
