// The transcript tab's rules on plain values: the speaker filter's choices,
// labels and kept selection, drops on its segments, what a turn draws, the
// tapped line's citation time, the translation menu's face and the
// viewport of the visible turns.

#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

namespace Rules = DetailTranscriptRules;
using Model::LineLanguage;
using Model::TranscriptLine;
using Strings = std::vector<std::string>;

// Stores the start time as zero-padded clock text, the form the rules receive: 400 s gives 400 /
// 3600 = 0, 400 / 60 % 60 = 6 and 400 % 60 = 40, so "00:06:40".
TranscriptLine rulesLine(std::string id, std::string speaker, int seconds = 0) {
    char time[48];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    TranscriptLine line;
    line.id = std::move(id);
    line.speakerID = std::move(speaker);
    line.time = time;
    // Reads line.id because the parameter id was moved from above and no longer holds a dependable
    // value.
    line.text = "Words of " + line.id + ".";
    return line;
}

TEST(DetailTranscriptRules, FilterIDsPutTheMeetingsSpeakersThatSpokeFirstThenTheRestSorted) {
    // The speaking order differs from the expected order on purpose. s2 is in the meeting's list
    // but has no line, so it gets no choice; me precedes s1 because the list says so; s3 and s0
    // are not in the list and come last, sorted to s0, s3.
    const std::vector<TranscriptLine> lines = {rulesLine("l1", "s1"), rulesLine("l2", "s3"),
                                               rulesLine("l3", "me"), rulesLine("l4", "s0")};
    EXPECT_EQ(Rules::filterIDs(lines, Strings{"s2", "me", "s1"}),
              (Strings{"all", "me", "s1", "s0", "s3"}));
    EXPECT_EQ(Rules::filterIDs({rulesLine("l1", "b"), rulesLine("l2", "a")}, std::nullopt),
              (Strings{"all", "a", "b"}))
        << "no meeting record";
    EXPECT_EQ(Rules::filterIDs({}, Strings{"s1"}), (Strings{"all"})) << "no lines";
}

TEST(DetailTranscriptRules, FilterLabelsKeepNumberedNamesAndShortenOthersToTheirFirstWord) {
    // A name stays whole when a number follows its first word, as in "Room 12", while "Speaker X"
    // is cut to "Speaker". Outer spaces are dropped before the first word is taken, and an empty
    // name gives an empty label.
    const struct {
        std::string name;
        std::string label;
    } cases[] = {
        {"Speaker 3", "Speaker 3"},       {"Room 12", "Room 12"}, {"Speaker X", "Speaker"},
        {"Design Review Lead", "Design"}, {"  Ann  ", "Ann"},     {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::filterLabel("s1", c.name), c.label) << c.name;
    // The id decides here: for "all" the passed name is ignored.
    EXPECT_EQ(Rules::filterLabel("all", "whatever"), "All");
}

TEST(DetailTranscriptRules, AnIndexOutsideTheIdsActsAsAllAndTheSelectionFollowsItsSpeaker) {
    const Strings three{"all", "s1", "s2"};
    EXPECT_EQ(Rules::filterID(three, 5), "all");
    EXPECT_EQ(Rules::filterID(three, -1), "all");
    EXPECT_EQ(Rules::filterID(three, 2), "s2");

    const Strings before{"all", "me", "s1", "s2"};
    // The selection is an index, so it has to be looked up again by id when the list changes.
    // Index 2 is s1 in the old list, and s1 sits at 1 once me is gone.
    EXPECT_EQ(Rules::keptSelection(before, 2, {"all", "s1", "s2"}), 1) << "me merged away";
    // Index 2 is still valid in the new list but now means s2. Keeping the bare number would
    // silently filter on another speaker, so the choice falls back to 0, which is all.
    EXPECT_EQ(Rules::keptSelection(before, 2, {"all", "me", "s2"}), 0) << "s1 merged away";
    EXPECT_EQ(Rules::keptSelection(before, 9, {"all", "s1"}), 0) << "out of range is all";
}

TEST(DetailTranscriptRules, ASpeakerRenamedIntoANewIDKeepsTheSelection) {
    // Builds lines with just an id and a speaker, since the selection is followed by matching line
    // ids before and after a change.
    const auto spoken = [](std::vector<std::pair<const char*, const char*>> lines) {
        std::vector<TranscriptLine> out;
        for (const auto& [id, speaker] : lines) {
            TranscriptLine line;
            line.id = id;
            line.speakerID = speaker;
            out.push_back(line);
        }
        return out;
    };
    const Strings before{"all", "me", "s1", "s2"};
    // Who spoke each line before the change. The selected s1 had lines a and c, so the cases below
    // turn on who holds those two afterwards.
    const auto old =
        Rules::lineSpeakers(spoken({{"a", "s1"}, {"b", "me"}, {"c", "s1"}, {"d", "s2"}}));
    struct Case {
        const char* what;
        Strings ids;
        std::vector<TranscriptLine> lines;
        int selected;
    };
    // The selection moves only when the remaining old lines of s1 agree on one id that the old
    // list did not have. In the first row a and c both went to p7, at index 3. A merge into s2
    // gives 0, not 2, because s2 was already a choice of its own; a split over p7 and p8 gives no
    // single successor, and deleted lines leave nothing to follow.
    const Case cases[] = {
        {"s1 renamed into p7",
         {"all", "me", "s2", "p7"},
         spoken({{"a", "p7"}, {"b", "me"}, {"c", "p7"}, {"d", "s2"}}),
         3},
        {"renamed, one of their lines deleted",
         {"all", "me", "s2", "p7"},
         spoken({{"a", "p7"}, {"b", "me"}, {"d", "s2"}}),
         3},
        {"s1 merged into s2",
         {"all", "me", "s2"},
         spoken({{"a", "s2"}, {"b", "me"}, {"c", "s2"}, {"d", "s2"}}),
         0},
        {"s1 split over two new ids",
         {"all", "me", "s2", "p7", "p8"},
         spoken({{"a", "p7"}, {"b", "me"}, {"c", "p8"}, {"d", "s2"}}),
         0},
        {"all of s1's lines deleted", {"all", "me", "s2"}, spoken({{"b", "me"}, {"d", "s2"}}), 0},
        {"s1 still there", {"all", "s1", "s2"}, spoken({{"a", "s1"}, {"c", "s1"}, {"d", "s2"}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rules::keptSelection(before, 2, c.ids, old, c.lines), c.selected);
    }
    // All has no speaker to follow, so index 0 stays put even though line a moved from s1 to p7.
    EXPECT_EQ(Rules::keptSelection(before, 0, {"all", "p7"}, old, spoken({{"a", "p7"}})), 0)
        << "all stays all";
}

TEST(DetailTranscriptRules, OnlySpeakerSegmentsTakeDrops) {
    const Strings ids{"all", "s1", "s2"};
    // Index 0 is in range but stands for no single speaker, so it refuses a drop just like -1 and
    // 3, the positions on either side of the list.
    EXPECT_FALSE(Rules::segmentTakesDrop(ids, 0)) << "All";
    EXPECT_FALSE(Rules::segmentTakesDrop(ids, -1));
    EXPECT_FALSE(Rules::segmentTakesDrop(ids, 3));
    EXPECT_TRUE(Rules::segmentTakesDrop(ids, 2));
}

TEST(DetailTranscriptRules, TurnsTagOtherLanguagesDimOtherSpeakersAndKeepLineStatesPlain) {
    // The second argument is the language to compare with. Without one even English is tagged;
    // with one, a tag appears only where the line's language differs.
    EXPECT_EQ(Rules::languageTag(LineLanguage::en, std::nullopt), "EN") << "grouping off";
    EXPECT_EQ(Rules::languageTag(LineLanguage::en, LineLanguage::en), std::nullopt);
    EXPECT_EQ(Rules::languageTag(LineLanguage::vi, LineLanguage::en), "VI");
    EXPECT_EQ(Rules::languageTag(LineLanguage::mixed, LineLanguage::en), "Mixed");

    EXPECT_FALSE(Rules::dimmed("all", "s1"));
    EXPECT_FALSE(Rules::dimmed("s2", "s2"));
    EXPECT_TRUE(Rules::dimmed("s2", "s1"));

    const auto both = Rules::lineState("l1", {"l1"}, {"l1"}, std::string("l1"));
    EXPECT_TRUE(both.bookmarked && both.highlighted && both.playing);
    // The call supplies nothing for these three flags, so they must stay false even on a line that
    // has all the others.
    EXPECT_FALSE(both.dimmed || both.editing || both.cited);
    const auto plain = Rules::lineState("l2", {"l1"}, {"l1"}, std::string("l1"));
    // Comparing with a default state covers the whole struct, so a flag wrongly set on an
    // unrelated line fails here.
    EXPECT_EQ(plain, Model::LineState{});

    for (const char* fixed : {"me", "pending", "unknown"})
        EXPECT_FALSE(Rules::editableSpeaker(fixed));
    EXPECT_TRUE(Rules::editableSpeaker("s1"));
}

TEST(DetailTranscriptRules, TheRenameToggleOpensClosesAndMoves) {
    // At most one popover is open, held as an optional id: tapping the open one clears it, and
    // tapping another replaces it in one step.
    EXPECT_EQ(Rules::toggledPopover(std::nullopt, "t.l1"), "t.l1");
    EXPECT_EQ(Rules::toggledPopover(std::string("t.l1"), "t.l1"), std::nullopt);
    EXPECT_EQ(Rules::toggledPopover(std::string("t.l4"), "t.l1"), "t.l1");
}

TEST(DetailTranscriptRules, ATappedLineCitesItsMinutesInTheFirstHourAndItsHoursLater) {
    // 754 s is stored as "00:12:34" and loses its zero hour; 3725 s is "01:02:05" and keeps all
    // three parts.
    EXPECT_EQ(Rules::citationTime(rulesLine("a", "s1", 12 * 60 + 34)), "12:34");
    EXPECT_EQ(Rules::citationTime(rulesLine("b", "s1", 3600 + 2 * 60 + 5)), "01:02:05");
}

TEST(DetailTranscriptRules, TheMenuShowsARunningTranslationElseTheModesName) {
    using M = Model::TranslationDisplayMode;
    const auto running = Rules::translateFace({3, 10}, M::inline_);
    EXPECT_TRUE(running.running);
    EXPECT_EQ(running.label, "Translating 3/10");
    EXPECT_EQ(running.value, "Translating 3 of 10");
    // Finished work (10 of 10) and no work at all (0 of 0) must both count as not running, and the
    // value then names the display mode.
    for (const Model::TranslationProgress done :
         {Model::TranslationProgress{10, 10}, Model::TranslationProgress{0, 0}}) {
        const auto face = Rules::translateFace(done, M::sideBySide);
        EXPECT_FALSE(face.running);
        EXPECT_EQ(face.label, "Translate");
        EXPECT_EQ(face.value, "Side by side");
    }
}

class DetailTranscriptViewport : public ::testing::Test {
  protected:
    // Three turns: s1 at 30 s, s2 at 30 s, s1 at 400 s.
    void SetUp() override {
        lines = {rulesLine("a", "s1", 30), rulesLine("b", "s2", 30), rulesLine("c", "s1", 400)};
        // Each turn is built from a line already in the list, so lines must be filled first. The
        // tests name a turn "t." plus its first line's id.
        for (const auto& line : lines) turns.push_back({{Model::TranscriptParagraph({line})}});
    }
    Rules::Viewport of(const Strings& ids, double duration = 600) const {
        return Rules::viewport(ids, turns, lines, duration);
    }

    std::vector<TranscriptLine> lines;
    std::vector<Model::TranscriptTurn> turns;
};

TEST_F(DetailTranscriptViewport, CoversFromTheFirstVisibleTurnToTheNextOnesStart) {
    const auto range = of({"t.a"});
    ASSERT_EQ(range.kind, Rules::Viewport::Kind::set);
    // 30 s of 600 s is 0.05. The next turn also starts at 30 s, which would leave an empty range,
    // so the upper bound is pushed to 31 s.
    EXPECT_DOUBLE_EQ(range.range.lower, 0.05);
    EXPECT_DOUBLE_EQ(range.range.upper, 31.0 / 600) << "at least a second after its start";
    EXPECT_DOUBLE_EQ(of({"t.b", "t.c"}).range.upper, 1) << "the last turn reaches the end";
}

TEST_F(DetailTranscriptViewport, AFirstLinePastTheEndNeverPutsTheLowerBoundAboveTheUpper) {
    // The turn starts at 400 s in a 200 s recording, a fraction of 2, so the lower bound has to be
    // capped at the upper bound of 1.
    const auto range = of({"t.c"}, 200);
    ASSERT_EQ(range.kind, Rules::Viewport::Kind::set);
    EXPECT_DOUBLE_EQ(range.range.upper, 1);
    EXPECT_DOUBLE_EQ(range.range.lower, range.range.upper);
}

TEST_F(DetailTranscriptViewport, NothingShownClearsAndUnknownTurnsKeep) {
    // Clear is the answer when there is nothing to measure: no visible turn, no duration to divide
    // by, or no lines. Keep is for visible ids that cannot be resolved to a start time.
    EXPECT_EQ(of({}).kind, Rules::Viewport::Kind::clear);
    EXPECT_EQ(of({"t.a"}, 0).kind, Rules::Viewport::Kind::clear);
    EXPECT_EQ(Rules::viewport({"t.a"}, turns, {}, 600).kind, Rules::Viewport::Kind::clear);
    EXPECT_EQ(of({"t.zz"}).kind, Rules::Viewport::Kind::keep);
    EXPECT_EQ(Rules::viewport({"t.a"}, turns, {rulesLine("c", "s1", 400)}, 600).kind,
              Rules::Viewport::Kind::keep)
        << "a first line the store does not hold";
}

}  // namespace
}  // namespace OrvoUI::Screens
