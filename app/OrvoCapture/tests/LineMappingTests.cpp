/*
 * Checks how speakers and times of transcript lines are turned into what the screen shows. Lines
 * map to short speaker keys, the keys map to names and persons, and spans of speech become
 * fractions of a timeline. The last tests follow the table that gives lasting numbers to speaker
 * ids: a number is assigned when a key is first asked for, while plain lookups and building the
 * roster assign none. Since that table keeps state, the order of the calls in those tests decides
 * the numbers expected.
 */
#include "OrvoCapture/LineMapping.h"
#include "OrvoCapture/UnifiedSpeakers.h"

#include <gtest/gtest.h>

namespace OrvoCapture {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;
using OrvoUI::Model::TimelineSegment;

// Sets just the fields a speaker key is made from and leaves the rest of the line at its defaults.
OrvoDomain::TranscriptLine speakerLine(SpeakerLabel label, std::optional<std::int64_t> room = {},
                                       std::optional<std::int64_t> speakerId = {}) {
    OrvoDomain::TranscriptLine l;
    l.speaker = label;
    l.roomSpeaker = room;
    l.speakerId = speakerId;
    return l;
}

TEST(CaptureSpeaker, KeysNamesAndPersons) {
    EXPECT_EQ(CaptureSpeaker::id(SpeakerLabel::speaker(3)), "s3");
    EXPECT_EQ(CaptureSpeaker::id(SpeakerLabel::me()), "me");
    // An unknown label maps to "others" and not to the separate key "unknown" checked below; the
    // two must not be mixed up.
    EXPECT_EQ(CaptureSpeaker::id(SpeakerLabel::unknown()), "others");
    // A room speaker takes precedence over the label, so a line labelled as the user gives r2
    // here.
    EXPECT_EQ(CaptureSpeaker::id(speakerLine(SpeakerLabel::me(), 2)), "r2");
    EXPECT_EQ(CaptureSpeaker::id(speakerLine(SpeakerLabel::speaker(4))), "s4");
    EXPECT_EQ(CaptureSpeaker::pending(), "pending");
    EXPECT_EQ(CaptureSpeaker::unknown(), "unknown");

    EXPECT_EQ(CaptureSpeaker::defaultName("others"), "Others");
    EXPECT_EQ(CaptureSpeaker::defaultName("s2"), "Speaker 2");
    // A key of no known form comes back unchanged as its own name, although `person` gives nothing
    // for it.
    EXPECT_EQ(CaptureSpeaker::defaultName("mystery"), "mystery");

    const auto others = CaptureSpeaker::person("others", std::nullopt);
    ASSERT_TRUE(others);
    EXPECT_EQ(*others,
              (OrvoUI::Model::Person{"others", "Others", "\u2026", "Speaker not settled yet", 1}));
    // A given name replaces the name alone; the role text stays that of the key.
    const auto named = CaptureSpeaker::person("others", std::string("Sales team"));
    EXPECT_EQ(named->name, "Sales team");
    EXPECT_EQ(named->role, "Speaker not settled yet");
    EXPECT_EQ(CaptureSpeaker::person("s2", std::nullopt)->name, "Speaker 2");
    EXPECT_EQ(CaptureSpeaker::person("mystery", std::nullopt), std::nullopt);
    EXPECT_EQ(CaptureSpeaker::index("s7"), 7);
    // Only s keys carry an index in this sense. Room keys give nullopt even though they hold a
    // number.
    EXPECT_EQ(CaptureSpeaker::index("r7"), std::nullopt);
    EXPECT_EQ(CaptureSpeaker::slot("me"), 0);
}

TEST(LineText, Sanitize) {
    // Square and curly brackets both become round ones. Round brackets, accents and outer spaces
    // pass unchanged.
    EXPECT_EQ(LineText::sanitize("[inaudible] {laughs}"), "(inaudible) (laughs)");
    EXPECT_EQ(LineText::sanitize("  plain (text) \u00E0 "), "  plain (text) \u00E0 ");
}

TEST(Timeline, Segments) {
    // The spans are deliberately out of order. Sorted by start, s1 has 0 to 2 and 2.5 to 4; the
    // gap of 0.5 is within the join limit of 1, so they merge into 0 to 4, which is 0.4 of ten
    // seconds. The last s1 span begins 1.5 seconds after that, with s2 between, and stays
    // separate.
    const std::vector<std::pair<std::string, TimeSpan>> spans{
        {"s1", {0, 2}}, {"s2", {4, 5}}, {"s1", {2.5, 4}}, {"s1", {5.5, 6}}};
    const auto segments = Timeline::segments(spans, 10, 1);
    ASSERT_EQ(segments.size(), 3U);
    EXPECT_EQ(segments[0].speakerID, "s1");
    EXPECT_DOUBLE_EQ(segments[0].start, 0.0);
    EXPECT_DOUBLE_EQ(segments[0].end, 0.4);
    EXPECT_EQ(segments[1].speakerID, "s2");
    EXPECT_DOUBLE_EQ(segments[1].start, 0.4);
    EXPECT_DOUBLE_EQ(segments[1].end, 0.5);
    EXPECT_EQ(segments[2].speakerID, "s1");
    EXPECT_DOUBLE_EQ(segments[2].start, 0.55);
    EXPECT_DOUBLE_EQ(segments[2].end, 0.6);

    // A gap of exactly joinGap joins.
    EXPECT_EQ(Timeline::segments({{"s1", {0, 1}}, {"s1", {2, 3}}}, 4, 1),
              (std::vector<TimelineSegment>{{"s1", 0.0, 0.75}}));
    // Without a duration there is nothing to divide by, so the result is empty.
    EXPECT_TRUE(Timeline::segments(spans, 0, 1).empty());
    // Spans are clipped to the recording: 8 to 12 ends at 1.0 and -2 to 1 begins at 0. The span
    // from 11 lies wholly outside and the one from 5 to 5 has no length, so both disappear.
    EXPECT_EQ(Timeline::segments(
                  {{"s1", {8, 12}}, {"s2", {11, 13}}, {"s3", {5, 5}}, {"s4", {-2, 1}}}, 10, 0),
              (std::vector<TimelineSegment>{{"s4", 0.0, 0.1}, {"s1", 0.8, 1.0}}));
}

TEST(UnifiedSpeakerLabels, NumbersOnFirstSight) {
    UnifiedSpeakerLabels labels;
    // Numbers follow the order of asking, not the ids: 7 gets 1 and 3 gets 2. A later request for
    // 7 returns the same key.
    EXPECT_EQ(labels.key(7, false), "s1");
    EXPECT_EQ(labels.key(3, true), "s2");
    EXPECT_EQ(labels.key(7, true), "s1");
    EXPECT_EQ(labels.number(3), 2);
    EXPECT_EQ(labels.number(99), std::nullopt);
    // Looking up a number must not create an entry, as indexing a std::map would.
    EXPECT_FALSE(labels.numbers.count(99));

    UnifiedSpeakerLabels fromLines;
    // The speaker id 5 is used ahead of the label's number 2, and as the first one seen it becomes
    // s1.
    EXPECT_EQ(fromLines.key(speakerLine(SpeakerLabel::speaker(2), {}, 5)), "s1");
    EXPECT_EQ(fromLines.numbers, (std::map<std::int64_t, std::int64_t>{{5, 1}}));
    // Without an id the label's own number 2 serves as the id. It gets s2 because it is the second
    // one seen.
    EXPECT_EQ(fromLines.key(speakerLine(SpeakerLabel::speaker(2))), "s2");
    EXPECT_EQ(fromLines.number(2), 2);
    EXPECT_EQ(fromLines.key(speakerLine(SpeakerLabel::me())), std::nullopt);
    EXPECT_EQ(fromLines.key(speakerLine(SpeakerLabel::unknown())), std::nullopt);
}

TEST(UnifiedSpeakerLabels, ReservedNumbersAreNeverHandedOut) {
    UnifiedSpeakerLabels labels;
    labels.key(7, false);
    // The result lies above both the table's numbers and the ones passed in. It is stored under a
    // negative id, -1, so that it cannot collide with the positive ids used for speakers here.
    EXPECT_EQ(labels.reserveNumber({1}), 2);
    EXPECT_EQ(labels.numbers, (std::map<std::int64_t, std::int64_t>{{7, 1}, {-1, 2}}));
    EXPECT_EQ(labels.key(8, false), "s3");
    // The table has reached 3 but the caller already uses 4, so 5 is the next free number.
    EXPECT_EQ(labels.reserveNumber({4}), 5);
    EXPECT_EQ(labels.reserved, -2);
    EXPECT_NE(labels, UnifiedSpeakerLabels{});
}

TEST(UnifiedSpeakerLabels, RosterFromIdentities) {
    UnifiedSpeakerLabels labels;
    // Asking for keys in this order makes 9 speaker s1 and 1 speaker s2 before the roster is
    // built.
    labels.key(9, false);
    labels.key(1, false);
    OrvoDomain::SpeakerIdentity a;
    a.id = 4;
    a.speechSeconds = {{Track::me, 3.5}};
    a.firstSeen = 2;
    a.meEvidence = OrvoDomain::MeEvidence::voiceprint(0.9);
    OrvoDomain::SpeakerIdentity b;
    b.id = 1;
    b.isMe = true;
    b.speechSeconds = {{Track::me, 10}, {Track::others, 1}};
    b.voice = std::vector<float>{1, 0};
    OrvoDomain::SpeakerIdentity c;
    c.id = 9;
    c.isBackground = true;
    c.speechSeconds = {{Track::others, 4}};

    // The identities go in as 4, 1, 9 and come out as 1, 4, 9.
    const auto roster = labels.apply({a, b, c});
    ASSERT_EQ(roster.size(), 3U);
    EXPECT_EQ(roster[0].uid, 1);
    EXPECT_EQ(roster[0].key, "s2");
    EXPECT_TRUE(roster[0].isMe);
    EXPECT_EQ(roster[0].micSeconds, 10);
    EXPECT_EQ(roster[0].systemSeconds, 1);
    EXPECT_EQ(roster[0].voice, (std::vector<float>{1, 0}));
    EXPECT_EQ(roster[1].uid, 4);
    // Id 4 has no number yet, and building the roster does not give it one, so its key is empty.
    EXPECT_EQ(roster[1].key, "");
    EXPECT_FALSE(roster[1].isMe);
    // The evidence of 0.9 is left out because this identity is not marked as the user.
    EXPECT_EQ(roster[1].meEvidence, std::nullopt);
    EXPECT_EQ(roster[1].micSeconds, 3.5);
    // A track without recorded speech counts as zero seconds.
    EXPECT_EQ(roster[1].systemSeconds, 0);
    EXPECT_EQ(roster[1].firstSeen, 2);
    EXPECT_EQ(roster[2].uid, 9);
    EXPECT_EQ(roster[2].key, "s1");
    EXPECT_TRUE(roster[2].isBackground);
    EXPECT_EQ(labels.numbers.size(), 2U);  // apply assigned nothing
}

}  // namespace
}  // namespace OrvoCapture
