// The rules of making and weighing summaries: what the generation composer
// may send and its counter, what the empty card says while the meeting
// waits for its transcript, the versions menu's face and entries, and the
// comparison's title and counts.

#include "OrvoUI/Screens/SummaryTab/SummaryMakingRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

namespace Rules = SummaryMakingRules;
using Model::SummaryDiff;
using Model::SummaryVersion;

// Repeats whole pieces, so an emoji made of several code points is never split. Zero times gives
// an empty text.
std::string repeatedText(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(SummaryMakingRules, GenerateFollowsTheModelsInstructionCheckAndTheAIFlag) {
    // A family emoji is one character of seven code points; "e" with a
    // combining acute accent is one of two.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string accented = "e\u0301";
    struct Case {
        const char* name;
        std::string instruction;
        bool allowed;
        bool enabled;
        std::string counter;
    };
    // The counter counts characters as a reader sees them: 1,000 emoji, 999 accented letters and
    // one "x" make exactly 2,000 and are still allowed. The NUL text is built with its length of
    // 11, since a plain C string would end at "risks". The counter goes on counting in refused
    // texts and with AI off, and only the limit is written with a comma.
    const std::vector<Case> cases = {
        {"empty: no instruction", "", true, true, "0 / 2,000"},
        {"a short one", "Focus on risks", true, true, "14 / 2,000"},
        {"2,000 with emoji and combining marks",
         repeatedText(family, 1000) + repeatedText(accented, 999) + "x", true, true,
         "2000 / 2,000"},
        {"2,001", repeatedText("a", 2001), true, false, "2001 / 2,000"},
        {"a NUL", std::string("risks\0later", 11), true, false, "11 / 2,000"},
        {"AI off", "Focus on risks", false, false, "14 / 2,000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rules::canGenerate(c.instruction, c.allowed), c.enabled) << c.name;
        EXPECT_EQ(Rules::instructionCounter(c.instruction), c.counter) << c.name;
    }
}

TEST(SummaryMakingRules, AWaitingTranscriptIsNamedAsTheTranscriptTabNamesIt) {
    const std::string pending =
        "Install speech models to transcribe. The audio is kept, and its transcript is made "
        "once they are installed.";
    const std::string lost = "Its audio isn\u2019t on this computer, so no transcript can be made.";
    const std::string unreadable =
        "Its audio files can\u2019t be read, so no transcript can be made.";
    using Model::AudioLoss;
    // A sentence without its ending: the rule is expected to add ", so no transcript can be made."
    // to it.
    const std::string each =
        "The microphone track is missing and the system audio track can\u2019t be read";
    struct Case {
        const char* name;
        double fraction;
        AudioLoss loss;
        std::string eachTrack;
        Rules::TranscriptWait wait;
    };
    // Lost audio outranks progress: at 0.42 with the audio gone the title is "No transcript", not
    // 42%. Without a loss, 0.0 is pending and 0.42 becomes "42%" with no detail. Where the tracks
    // were lost in different ways, the sentence about each track replaces the general one for
    // unreadable audio.
    const std::vector<Case> cases = {
        {"not started", 0.0, AudioLoss::none, "", {"Transcript pending", pending}},
        {"under way", 0.42, AudioLoss::none, "", {"Transcribing \u00B7 42%", ""}},
        {"audio gone", 0.0, AudioLoss::gone, "", {"No transcript", lost}},
        {"audio gone while under way", 0.42, AudioLoss::gone, "", {"No transcript", lost}},
        {"audio unreadable", 0.0, AudioLoss::unreadable, "", {"No transcript", unreadable}},
        {"one track gone, the other unreadable",
         0.42,
         AudioLoss::unreadable,
         each,
         {"No transcript", each + ", so no transcript can be made."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rules::TranscriptWait wait = Rules::transcriptWait(c.fraction, c.loss, c.eachTrack);
        EXPECT_EQ(wait.title, c.wait.title);
        EXPECT_EQ(wait.detail, c.wait.detail);
    }
}

TEST(SummaryMakingRules, IndexZeroIsTheOverviewAndAnyOtherTheDocument) {
    EXPECT_EQ(Rules::modeForIndex(0), Model::SummaryViewMode::overview);
    // Values outside the two segments, 2 and -1 here, give the document too, so no index is an
    // error. The way back knows only 0 and 1.
    for (const int index : {1, 2, -1}) {
        EXPECT_EQ(Rules::modeForIndex(index), Model::SummaryViewMode::document) << index;
    }
    EXPECT_EQ(Rules::indexForMode(Model::SummaryViewMode::overview), 0);
    EXPECT_EQ(Rules::indexForMode(Model::SummaryViewMode::document), 1);
}

TEST(SummaryMakingRules, TheFaceNamesTheCurrentVersionElseTheNewest) {
    // The current version stands second, so a rule that simply took the first entry would fail
    // here.
    const std::vector<SummaryVersion> marked = {
        {3, "Version 3 · 10:00", false}, {2, "Version 2 · 09:30", true}, {1, "Version 1", false}};
    ASSERT_TRUE(Rules::faceVersion(marked));
    EXPECT_EQ(Rules::faceVersion(marked)->number, 2);
    EXPECT_EQ(Rules::currentVersion(marked), 2);

    std::vector<SummaryVersion> unmarked = marked;
    // With no version marked, the face falls back to version 3, first in the list and highest in
    // number. currentVersion has no such fallback and returns nothing, so the two can't stand in
    // for each other. An empty list gives no face at all.
    unmarked[1].isCurrent = false;
    ASSERT_TRUE(Rules::faceVersion(unmarked));
    EXPECT_EQ(Rules::faceVersion(unmarked)->label, "Version 3 · 10:00");
    EXPECT_FALSE(Rules::currentVersion(unmarked));
    EXPECT_FALSE(Rules::faceVersion({}));
}

TEST(SummaryMakingRules, EntriesKeepTheStoresOrderAndMarkOnlyTheCurrentOne) {
    // The order 1, 3, 2 is neither rising nor falling, so sorting in either direction would break
    // the comparison.
    const std::vector<SummaryVersion> versions = {
        {1, "Version 1", false}, {3, "Version 3", true}, {2, "Version 2", false}};
    const std::vector<Rules::VersionEntry> expected = {
        {1, "Version 1", false}, {3, "Version 3 \u00B7 current", true}, {2, "Version 2", false}};
    EXPECT_EQ(Rules::versionEntries(versions), expected);

    // Unlike the face, the entries don't fall back to the newest: with no current version, none is
    // marked.
    std::vector<SummaryVersion> none = versions;
    none[1].isCurrent = false;
    for (const Rules::VersionEntry& entry : Rules::versionEntries(none)) {
        EXPECT_FALSE(entry.current) << entry.number;
    }
}

TEST(SummaryMakingRules, TheTitleNamesTheCurrentNumberOrTheWordCurrent) {
    EXPECT_EQ(Rules::compareTitle(2, 5), "Version 2 \u2192 version 5");
    // Without a current number the word "current" takes the place of "version" and its number.
    EXPECT_EQ(Rules::compareTitle(12, std::nullopt), "Version 12 \u2192 current");
}

TEST(SummaryMakingRules, CountsNameThePartsThatApply) {
    // One change serves for each row, since the counts depend only on how many there are.
    const SummaryDiff::Change change{"Decisions", "Ship on Friday"};
    struct Case {
        std::size_t added;
        std::size_t removed;
        std::int64_t unchanged;
        const char* counts;
    };
    // A part that is zero is left out, except the unchanged count, which is stated even as 0 once
    // something was added or removed. With neither, the text is "No changes", whether 7 lines or
    // none stayed the same. The sign before the removed count is U+2212, a true minus, not a
    // hyphen.
    const std::vector<Case> cases = {
        {0, 0, 7, "No changes"},
        {0, 0, 0, "No changes"},
        {1, 0, 4, "+1 added \u00B7 4 unchanged"},
        {0, 2, 0, "\u22122 removed \u00B7 0 unchanged"},
        {3, 2, 1, "+3 added \u00B7 \u22122 removed \u00B7 1 unchanged"},
    };
    for (const Case& c : cases) {
        SummaryDiff diff;
        diff.added.assign(c.added, change);
        diff.removed.assign(c.removed, change);
        diff.unchanged = c.unchanged;
        EXPECT_EQ(Rules::compareCounts(diff), c.counts);
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
