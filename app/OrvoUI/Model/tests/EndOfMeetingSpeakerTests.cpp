/*
 * Turns transcript lines into rows of speakers and checks what those rows then answer: labels,
 * names, planned merges and initials. The row tests build lines with said and pass them through
 * Session, which answers the lookups that EndOfMeetingSpeaker::from asks for out of plain maps.
 * The name, merge and initials tests skip that path and build their rows directly with speakerRow,
 * so they depend on the key, the name and the two flags alone. The maps of a Session have to be
 * filled before rows is called, since the lookups read them during that call.
 */
#include "OrvoUI/Model/EndOfMeetingSpeaker.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

// The id and the time are the same on every line, so rows can differ through key and text alone.
TranscriptLine said(std::string key, std::string text) {
    return TranscriptLine{
        .id = "l", .time = "00:00:00", .speakerID = std::move(key), .text = std::move(text)};
}

// Holds what a session knows about its speakers, by key. A key missing from a map is a valid case
// with its own answer, not an error.
struct Session {
    std::map<std::string, std::string> names;
    std::set<std::string> unnamed;
    std::map<std::string, SpeakerPresence> presence;

    std::vector<EndOfMeetingSpeaker> rows(const std::vector<TranscriptLine>& lines) const {
        // The lookups go in the order display name, unnamed, presence. A key without an entry in
        // names is its own display name.
        return EndOfMeetingSpeaker::from(
            lines, [&](const std::string& key) { return names.count(key) ? names.at(key) : key; },
            [&](const std::string& key) { return unnamed.count(key) > 0; },
            [&](const std::string& key) -> std::optional<SpeakerPresence> {
                // No entry means the presence is not known, which is different from any of its
                // values: "speaker-4" below gets "Speaker 4" without a suffix.
                if (!presence.count(key)) return std::nullopt;
                return presence.at(key);
            });
    }
};

EndOfMeetingSpeaker speakerRow(std::string key, std::string name, bool unnamed = false) {
    // The key is copied, not moved, because isMe compares it after speakerID has been set from it.
    return EndOfMeetingSpeaker{
        .speakerID = key, .name = std::move(name), .isMe = key == "me", .isUnnamed = unnamed};
}

TEST(EndOfMeetingRows, UserFirstPendingSkippedLongestSample) {
    const Session session;
    // Five lines with three keys. "pending" gets no row, and "me" comes before "s1" although "s1"
    // speaks first.
    const auto rows =
        session.rows({said("s1", "hi"), said("me", "hello there"), said("pending", "…"),
                      said("s1", "a longer sentence"), said("s1", "same length text!")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].speakerID, "me");
    EXPECT_EQ(rows[0].lineCount, 1);
    EXPECT_EQ(rows[0].sample, "hello there");
    EXPECT_TRUE(rows[0].isMe);
    EXPECT_EQ(rows[1].speakerID, "s1");
    EXPECT_EQ(rows[1].lineCount, 3);
    // Both this line and "same length text!" have 17 characters.
    EXPECT_EQ(rows[1].sample, "a longer sentence");  // equal length: the earlier line stays

    // Filler marks do not count toward the length.
    const auto filler = session.rows({said("s2", "{um} ok"), said("s2", "abc")});
    // Without its mark the first line is " ok", three characters like "abc", so the tie keeps the
    // earlier one. The space after the mark stays in the sample.
    EXPECT_EQ(filler[0].sample, " ok");
    EXPECT_TRUE(session.rows({said("pending", "x")}).empty());
}

TEST(EndOfMeetingRows, Labels) {
    Session session;
    session.presence = {{"me", SpeakerPresence::room},    {"r2", SpeakerPresence::remote},
                        {"s3", SpeakerPresence::remote},  {"others", SpeakerPresence::both},
                        {"named", SpeakerPresence::both}, {"unknown", SpeakerPresence::room}};
    session.names = {{"others", "Others"}, {"named", "Lan"}, {"s0", "Speaker 0"}};
    // "others" and "s0" have a display name and still count as unnamed; a name in the map does not
    // decide this.
    session.unnamed = {"others", "s0", "s3"};
    const auto rows =
        session.rows({said("me", "a"), said("r2", "a"), said("s3", "a"), said("speaker-4", "a"),
                      said("s0", "a"), said("s-1", "a"), said("unknown", "a"), said("others", "a"),
                      said("named", "a"), said("s07", "a")});
    std::map<std::string, std::string> labels;
    // Keyed by speaker, so the checks below do not depend on row order. A missing row would read
    // as an empty label and fail its check.
    for (const auto& r : rows) labels[r.speakerID] = r.label;
    EXPECT_EQ(labels["me"], "You");
    // The "r" of the key decides here: the label says mic although the presence given is remote.
    EXPECT_EQ(labels["r2"], "Room 2 · mic");
    EXPECT_EQ(labels["s3"], "Speaker 3 · remote");
    EXPECT_EQ(labels["speaker-4"], "Speaker 4");
    // The number is read as a number, so the leading zero is dropped.
    EXPECT_EQ(labels["s07"], "Speaker 7");
    // "s0" and "s-1" carry no speaker number, as in the key scheme.
    EXPECT_EQ(labels["s0"], "Speaker 0");  // unnamed: its display name
    // Not in unnamed and without a number, so the general label is used.
    EXPECT_EQ(labels["s-1"], "System audio");
    EXPECT_EQ(labels["unknown"], "No speaker found");
    // Unnamed without a number: the display name, followed by where the speaker was heard.
    EXPECT_EQ(labels["others"], "Others · in the room + remote");
    // The name "Lan" and the presence both leave no trace in the label, because the key has no
    // number and is not unnamed.
    EXPECT_EQ(labels["named"], "System audio");
    for (const auto& r : rows) {
        if (r.speakerID == "me" || r.speakerID == "unknown") {
            EXPECT_FALSE(r.isUnnamed);
        }
    }
}

TEST(EndOfMeetingRows, EffectiveNames) {
    EXPECT_EQ(speakerRow("me", "Me").effectiveName("Ann"), "Me");
    // The unknown speaker takes no name, not even a typed one.
    EXPECT_EQ(speakerRow("unknown", "Unknown speaker").effectiveName("Ann"), std::nullopt);
    EXPECT_EQ(speakerRow("s1", "Speaker 1", true).effectiveName("  Ann \n"), "Ann");
    // Blank input counts as nothing typed, so the name the row already has stays.
    EXPECT_EQ(speakerRow("s1", "Bob").effectiveName("  \t"), "Bob");
    // "Speaker 1" is a placeholder on an unnamed row and is not returned as a name.
    EXPECT_EQ(speakerRow("s1", "Speaker 1", true).effectiveName(std::nullopt), std::nullopt);
    EXPECT_EQ(speakerRow("s1", "Speaker 1", true).effectiveName(" "), std::nullopt);
}

TEST(EndOfMeetingRows, PlannedMerges) {
    const std::vector<EndOfMeetingSpeaker> rows = {speakerRow("me", "Me"),
                                                   speakerRow("s1", "Speaker 1", true),
                                                   speakerRow("s2", "Speaker 2", true),
                                                   speakerRow("s3", "Speaker 3", true),
                                                   speakerRow("s4", "Đức"),
                                                   speakerRow("s5", "Speaker 5", true),
                                                   speakerRow("s6", "   "),
                                                   speakerRow("s7", "   ")};
    auto pairs = [&](const std::map<std::string, std::string>& typed,
                     const std::set<std::string>& keep) {
        std::vector<std::pair<std::string, std::string>> out;
        // The first of a pair is the speaker that goes away, the second the one that takes its
        // lines.
        for (const auto& [source, target] : EndOfMeetingSpeaker::plannedMerges(rows, typed, keep)) {
            out.emplace_back(source.speakerID, target.speakerID);
        }
        return out;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // "Ann" typed for "me" has no effect, so "s1" has no one to join and becomes Ann itself. " ann
    // " then matches it after trimming and ignoring case, "me" matches "Me", and "duc" matches
    // "Đức" because accents and the stroke of the đ are ignored.
    const std::map<std::string, std::string> typed = {
        {"me", "Ann"}, {"s1", "Ann"}, {"s2", " ann "}, {"s3", "me"}, {"s5", "duc"}};
    EXPECT_EQ(pairs(typed, {}), (Pairs{{"s2", "s1"}, {"s3", "me"}, {"s5", "s4"}}));
    // A key in keep is left out as a source; the other merges are unchanged.
    EXPECT_EQ(pairs(typed, {"s2"}), (Pairs{{"s3", "me"}, {"s5", "s4"}}));
    // Two blank names are not one person.
    EXPECT_EQ(pairs({}, {}), Pairs{});
}

TEST(EndOfMeetingRows, Initials) {
    EXPECT_EQ(speakerRow("me", "Me").initials(), "ME");
    EXPECT_EQ(speakerRow("r3", "Room 3", true).initials(), "R3");
    EXPECT_EQ(speakerRow("s2", "Speaker 2", true).initials(), "S2");
    // An unnamed row keeps the whole number, not just its first digit.
    EXPECT_EQ(speakerRow("s12", "Speaker 12", true).initials(), "S12");
    // First and last word; the middle one is dropped.
    EXPECT_EQ(speakerRow("s2", "anne marie dupont").initials(), "AD");
    EXPECT_EQ(speakerRow("s2", "bob").initials(), "B");
    EXPECT_EQ(speakerRow("s2", "").initials(), "?");
    EXPECT_EQ(speakerRow("s2", "Speaker 2").initials(), "S2");      // named: first and last word
    EXPECT_EQ(speakerRow("s2", "đức anh", true).initials(), "ĐA");  // unnamed but no digits
}

}  // namespace
}  // namespace OrvoUI::Model
