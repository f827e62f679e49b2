/*
 * Checks how a transcript line is cut into segments at its bracket and brace marks, how its time
 * text becomes seconds, which track it falls on, and how lines are gathered into speaker groups.
 * Many of the checks are tables: a row's input goes through timedLine to make a line, and the
 * line's answers are compared with the row's expected values. SCOPED_TRACE puts the row's input
 * into the failure message. The tests share no mutable state, so their order does not matter.
 */
#include "OrvoUI/Model/SpeakerGroup.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

using SegmentKind = LineSegment::Kind;

// Fields not named here keep their defaults, so a test that needs source, startSeconds, endSeconds
// or speakerUID sets it on the returned line.
TranscriptLine timedLine(std::string id, std::string time, std::string speaker,
                         std::string text = "") {
    // Designated initializers must follow the order in which the fields are declared, so
    // reordering TranscriptLine's fields breaks this call at compile time.
    return TranscriptLine{.id = std::move(id),
                          .time = std::move(time),
                          .speakerID = std::move(speaker),
                          .language = LineLanguage::en,
                          .text = std::move(text)};
}

struct SegmentCase {
    std::string text;
    std::vector<LineSegment> segments;
    // Expected from plainText(false). Dropping a filler leaves the spaces on both sides of it,
    // hence the double space in "rollout  today".
    std::string withoutFiller;
    std::string withFiller;
};

// Square brackets give glossary segments and braces give filler. An empty pair gives no segment,
// yet still splits the text: "a[]b{}c" becomes three plain pieces. A mark left open runs to the
// end of the text, and a closing mark without an opening one stays plain. Inside one kind of mark
// the other kind is ordinary text, so "[a {b} c]" is a single glossary segment.
TEST(TranscriptLineSegments, SplitsAtMarks) {
    const std::vector<SegmentCase> cases = {
        {"[Kubernetes] rollout {uh} today",
         {{SegmentKind::glossary, "Kubernetes"},
          {SegmentKind::plain, " rollout "},
          {SegmentKind::filler, "uh"},
          {SegmentKind::plain, " today"}},
         "Kubernetes rollout  today",
         "Kubernetes rollout uh today"},
        {"{Um, }so max 10 MB per file",
         {{SegmentKind::filler, "Um, "}, {SegmentKind::plain, "so max 10 MB per file"}},
         "so max 10 MB per file",
         "Um, so max 10 MB per file"},
        {"", {}, "", ""},
        {"see [roadmap",
         {{SegmentKind::plain, "see "}, {SegmentKind::glossary, "roadmap"}},
         "see roadmap",
         "see roadmap"},
        {"{um", {{SegmentKind::filler, "um"}}, "", "um"},
        {"a ] b", {{SegmentKind::plain, "a ] b"}}, "a ] b", "a ] b"},
        {"x } y", {{SegmentKind::plain, "x } y"}}, "x } y", "x } y"},
        {"[a {b} c]", {{SegmentKind::glossary, "a {b} c"}}, "a {b} c", "a {b} c"},
        {"{a [b] c}", {{SegmentKind::filler, "a [b] c"}}, "", "a [b] c"},
        {"a[]b{}c",
         {{SegmentKind::plain, "a"}, {SegmentKind::plain, "b"}, {SegmentKind::plain, "c"}},
         "abc",
         "abc"},
        {"so {um} we met",
         {{SegmentKind::plain, "so "},
          {SegmentKind::filler, "um"},
          {SegmentKind::plain, " we met"}},
         "so  we met",
         "so um we met"},
        // A bracket carrying a combining mark is one character, not a mark.
        {"a [\u0301b] c",
         {{SegmentKind::plain, "a [\u0301b] c"}},
         "a [\u0301b] c",
         "a [\u0301b] c"},
        {"[Đức] nói",
         {{SegmentKind::glossary, "Đức"}, {SegmentKind::plain, " nói"}},
         "Đức nói",
         "Đức nói"},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TranscriptLine l = timedLine("l1", "00:00:01", "me", c.text);
        EXPECT_EQ(l.segments(), c.segments);
        EXPECT_EQ(l.plainText(false), c.withoutFiller);
        EXPECT_EQ(l.plainText(true), c.withFiller);
    }
}

// Fields combine in base 60: "1:02:03" is 1 * 3600 + 2 * 60 + 3 = 3723. An empty field does not
// take up a place, so "1::5" is 60 + 5 = 65 rather than 3605. The short time is cut by position,
// not by meaning: the first three characters go, which turns "a:30" into "0" and "12" into an
// empty string.
TEST(TranscriptLineTime, SecondsAndShortTime) {
    const std::vector<std::tuple<std::string, std::int64_t, std::string>> cases = {
        {"00:12:34", 754, "12:34"},
        {"1:02:03", 3723, "2:03"},
        {"12", 12, ""},
        {"1::5", 65, "5"},
        {"a:30", 30, "0"},
        {"", 0, ""},
        {"00:59:59", 3599, "59:59"},
        {"01:02:03", 3723, "02:03"},
        {"-1:30", -30, "30"},
        // Overflowing numbers are not expected from the app's clock; they read as 0.
        {"99999999999999999999", 0, "99999999999999999"},
    };
    for (const auto& [time, seconds, shortTime] : cases) {
        SCOPED_TRACE(time);
        const TranscriptLine l = timedLine("l", time, "me");
        EXPECT_EQ(l.seconds(), seconds);
        EXPECT_EQ(l.shortTime(), shortTime);
    }
}

TEST(TranscriptLineTime, StartPrefersExactSeconds) {
    TranscriptLine l = timedLine("l", "00:00:12", "me");
    EXPECT_DOUBLE_EQ(l.start(), 12.0);
    // The time text still reads 12 seconds, so 12.5 can come only from this field.
    l.startSeconds = 12.5;
    EXPECT_DOUBLE_EQ(l.start(), 12.5);
}

// A source that is set wins over the speaker key, as the two rows pairing "me" with others and
// "s1" with me show. Without one the key decides, and it is case-sensitive: "r2" gives me while
// "R1" gives others, as do "r0" and "rx".
TEST(TranscriptLineTrack, SourceThenSpeakerKey) {
    struct Case {
        std::string speaker;
        std::optional<Track> source;
        Track track;
    };
    const std::vector<Case> cases = {
        {"r2", std::nullopt, Track::me},     {"r0", std::nullopt, Track::others},
        {"rx", std::nullopt, Track::others}, {"s1", std::nullopt, Track::others},
        {"me", std::nullopt, Track::me},     {"me", Track::others, Track::others},
        {"s1", Track::me, Track::me},        {"R1", std::nullopt, Track::others},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speaker);
        TranscriptLine l = timedLine("l", "00:00:00", c.speaker);
        l.source = c.source;
        EXPECT_EQ(l.track(), c.track);
    }
}

TEST(TranscriptLineRecord, PendingAndEquality) {
    // The key must match "pending" exactly; a capital letter or a trailing space makes it an
    // ordinary speaker.
    EXPECT_TRUE(timedLine("l", "", "pending").isSpeakerPending());
    EXPECT_FALSE(timedLine("l", "", "Pending").isSpeakerPending());
    EXPECT_FALSE(timedLine("l", "", "pending ").isSpeakerPending());

    const TranscriptLine a = timedLine("l", "00:00:01", "me", "hi");
    TranscriptLine b = a;
    EXPECT_EQ(a, b);
    b.speakerUID = 0;  // an absent uid differs from every present one
    EXPECT_NE(a, b);
    // Starting again from a undoes the uid change, so the next inequality rests on endSeconds
    // alone.
    b = a;
    b.endSeconds = 1.0;
    EXPECT_NE(a, b);
}

TEST(RawValues, TrackAndLanguageReadExactly) {
    EXPECT_EQ(fromRawValue<Track>("me"), Track::me);
    EXPECT_EQ(fromRawValue<Track>("others"), Track::others);
    EXPECT_EQ(fromRawValue<Track>("Me"), std::nullopt);
    EXPECT_EQ(fromRawValue<LineLanguage>("EN"), LineLanguage::en);
    EXPECT_EQ(fromRawValue<LineLanguage>("Mixed"), LineLanguage::mixed);
    for (std::string_view bad : {"en", "mixed", "EN ", ""}) {
        EXPECT_EQ(fromRawValue<LineLanguage>(bad), std::nullopt) << bad;
    }
    // The count is asserted first because an empty list would let the loop below pass without
    // checking anything. Adding a language means updating it.
    ASSERT_EQ(allCases<LineLanguage>().size(), 11u);
    for (LineLanguage language : allCases<LineLanguage>()) {
        // Reading back the written value also catches two languages that share one raw value,
        // since one of them would come back as the other.
        EXPECT_EQ(fromRawValue<LineLanguage>(rawValue(language)), language);
    }
    EXPECT_EQ(rawValue(LineLanguage::ru), "RU");
}

// Lines join only while the speaker stays the same from one line to the next. Here "me" returns
// after "s1" and opens a third group instead of rejoining the first. Group ids count up from g0 in
// order of appearance, so they do not depend on the speaker.
TEST(SpeakerGroups, OnlyNeighboursJoin) {
    EXPECT_TRUE(SpeakerGroup::group({}).empty());
    const std::vector<TranscriptLine> lines = {timedLine("a", "", "me"), timedLine("b", "", "me"),
                                               timedLine("c", "", "s1"), timedLine("d", "", "me")};
    const std::vector<SpeakerGroup> groups = SpeakerGroup::group(lines);
    // Stops the test here when the count is wrong, because the lines below index up to groups[2].
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (SpeakerGroup{"g0", "me", {lines[0], lines[1]}}));
    EXPECT_EQ(groups[1], (SpeakerGroup{"g1", "s1", {lines[2]}}));
    EXPECT_EQ(groups[2], (SpeakerGroup{"g2", "me", {lines[3]}}));
}

}  // namespace
}  // namespace OrvoUI::Model
