/*
 * Checks the arithmetic behind a meeting's statistics and its timeline. The helper turns a second
 * into clock text for a transcript line, so the code under test has to read each time back from
 * that text. From the same kind of lines come talk time per speaker, word and language shares,
 * runs of one speaker as fractions of a length, and the line that holds at a position. Most tests
 * are tables of input and expected result run through one loop, so a new edge case is usually one
 * more row.
 */
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/MeetingStats.h"
#include "OrvoUI/Model/TimelineSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OrvoUI::Model {
namespace {

// Builds one line from a second and a speaker; text and language matter only to the tests that
// count words. Ids come from a counter that runs on across tests, so two lines with equal
// arguments still differ, and no expectation can name an id.
TranscriptLine at(std::int64_t second, std::string speaker, std::string text = "word",
                  LineLanguage language = LineLanguage::en) {
    static int next = 0;
    return TranscriptLine{.id = "l" + std::to_string(next++),
                          .time = formatClock(second),
                          .speakerID = std::move(speaker),
                          .language = language,
                          .text = std::move(text)};
}

using Talk = MeetingStats::Talk;

TEST(MeetingStatsCompute, NoLines) {
    // The last argument, 30, is the most seconds a single line can earn. With no lines the given
    // duration is still reported as it is.
    const MeetingStats stats = MeetingStats::compute({}, 77, 30);
    EXPECT_EQ(stats.durationSeconds, 77);
    EXPECT_EQ(stats.lineCount, 0);
    EXPECT_EQ(stats.wordCount, 0);
    EXPECT_TRUE(stats.languages.empty());
    EXPECT_TRUE(stats.talk.empty());
    EXPECT_EQ(stats.languagesLabel(), "—");
}

TEST(MeetingStatsCompute, TalkTimePerLineIsRaisedAndCapped) {
    struct Case {
        std::vector<TranscriptLine> lines;
        std::int64_t duration;
        std::vector<Talk> talk;
    };
    const std::vector<Case> cases = {
        // 10, 1 (same second as the next) and 30 (50 capped) seconds.
        {{at(0, "a"), at(10, "a"), at(10, "a")}, 60, {{"a", 41, 3, 3, 1.0, 0}}},
        // The horizon is the last second + 1 when the duration is shorter.
        {{at(100, "a")}, 0, {{"a", 1, 1, 1, 1.0, 0}}},
        {{at(100, "a")}, 500, {{"a", 30, 1, 1, 1.0, 0}}},
        // Equal talk time: the earlier first line is listed first.
        {{at(0, "b"), at(5, "a"), at(10, "c", "x y z")},
         11,
         {{"b", 5, 1, 1, 5.0 / 11, 0}, {"a", 5, 1, 1, 5.0 / 11, 1}, {"c", 1, 1, 3, 1.0 / 11, 2}}},
        // Unsorted input is sorted by second first; filler-only lines get
        // talk time but no words.
        {{at(20, "me", "{um}"), at(0, "s1", "hello there friend")},
         40,
         {{"s1", 20, 1, 3, 0.5, 0}, {"me", 20, 1, 0, 0.5, 1}}},
    };
    for (const Case& c : cases) {
        const MeetingStats stats = MeetingStats::compute(c.lines, c.duration, 30);
        // The reported duration is the one passed in, even where a line lies past it: a line at
        // second 100 with duration 0 reports 0, though its talk time is reckoned up to 101.
        EXPECT_EQ(stats.durationSeconds, c.duration);
        EXPECT_EQ(stats.lineCount, static_cast<std::int64_t>(c.lines.size()));
        // Stops the test on a size mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(stats.talk.size(), c.talk.size());
        for (std::size_t i = 0; i < c.talk.size(); ++i) {
            EXPECT_EQ(stats.talk[i].speakerID, c.talk[i].speakerID);
            EXPECT_EQ(stats.talk[i].seconds, c.talk[i].seconds);
            EXPECT_EQ(stats.talk[i].lines, c.talk[i].lines);
            EXPECT_EQ(stats.talk[i].words, c.talk[i].words);
            // The share is of the talk time of all speakers together, not of the duration: the
            // first case has 41 talk seconds in a 60 second meeting and still expects 1.0.
            EXPECT_DOUBLE_EQ(stats.talk[i].share, c.talk[i].share);
            EXPECT_EQ(stats.talk[i].order, c.talk[i].order);
        }
    }
}

TEST(MeetingStatsCompute, LanguagesAndLabel) {
    // 5 Vietnamese and 3 English words.
    const std::vector<TranscriptLine> lines = {
        at(0, "me", "một hai ba bốn năm", LineLanguage::vi),
        at(5, "s1", "one\ntwo\u00a0 three {um uh}", LineLanguage::en),
        at(9, "s1", "{only filler}", LineLanguage::ja),
    };
    // A line break and a no-break space both separate words, and text in braces counts as none, so
    // the second line has three words and the third has none.
    const MeetingStats stats = MeetingStats::compute(lines, 10, 30);
    EXPECT_EQ(stats.wordCount, 8);
    ASSERT_EQ(stats.languages.size(), 2u);  // no Japanese word
    EXPECT_EQ(stats.languages[0].language, LineLanguage::vi);
    EXPECT_DOUBLE_EQ(stats.languages[0].share, 0.625);
    // Each share is rounded by itself: 5/8 is 62.5 and becomes 63, 3/8 is 37.5 and becomes 38. The
    // label can therefore add up to 101.
    EXPECT_EQ(stats.languagesLabel(), "VI 63% · EN 38%");

    // One word each, so both shares are 0.5. DE is listed first although the English line comes
    // first, so a tie is not settled by the order of the lines.
    const MeetingStats tie = MeetingStats::compute(
        {at(0, "a", "x", LineLanguage::en), at(1, "a", "y", LineLanguage::de)}, 2, 30);
    EXPECT_EQ(tie.languagesLabel(), "DE 50% · EN 50%");

    // Statistics that differ only in a language share are equal.
    MeetingStats other = stats;
    other.languages[0].share = 0.1;
    EXPECT_EQ(stats, other);
    // The share stays at 0.1, which the line above showed to be ignored, so the inequality comes
    // from the language alone.
    other.languages[0].language = LineLanguage::fr;
    EXPECT_NE(stats, other);
}

// A run starts at its first line and ends where the next speaker begins; the last run reaches 1. A
// first line at 30 of 120 leaves the stretch before 0.25 uncovered. A start past the length is
// held at 1, so second 200 of 120 gives an empty segment from 1 to 1. A length of zero or NaN,
// which cannot give fractions, yields no segments.
TEST(TimelineSegments, RunsOfOneSpeakerAsFractions) {
    struct Case {
        std::vector<TranscriptLine> lines;
        double length;
        std::vector<TimelineSegment> segments;
    };
    const std::vector<Case> cases = {
        {{at(0, "a")}, 0, {}},
        {{at(0, "a")}, NAN, {}},
        {{at(0, "a"), at(30, "a"), at(60, "b")}, 120, {{"a", 0, 0.5}, {"b", 0.5, 1}}},
        {{at(30, "a")}, 120, {{"a", 0.25, 1}}},
        {{at(60, "b"), at(0, "a"), at(200, "c")}, 120, {{"a", 0, 0.5}, {"b", 0.5, 1}, {"c", 1, 1}}},
        {{at(0, "a"), at(10, "b"), at(20, "a")},
         40,
         {{"a", 0, 0.25}, {"b", 0.25, 0.5}, {"a", 0.5, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineSegment::from(c.lines, c.length), c.segments);
    }
}

// A line holds from its own second until the next one starts, so 4.9 is still "a" and 5.0 is
// already "b". The last line has no end. Positions before the first line and NaN, which compares
// false with every number, have no line.
TEST(LineAtPosition, LastLineAtOrBeforeThePosition) {
    const std::vector<TranscriptLine> lines = {at(0, "a"), at(5, "b"), at(9, "c")};
    const std::vector<std::pair<double, std::optional<std::string>>> cases = {
        {4.9, "a"}, {5.0, "b"}, {100, "c"}, {-1, std::nullopt}, {NAN, std::nullopt}, {0, "a"},
    };
    for (const auto& [position, speaker] : cases) {
        EXPECT_EQ(speakerAt(lines, position), speaker) << position;
    }
    // Compares the whole line, generated id included, so an equal speaker alone would not pass.
    EXPECT_EQ(lineAt(lines, 5.5), lines[1]);
    EXPECT_EQ(lineAt({}, 3), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::Model
