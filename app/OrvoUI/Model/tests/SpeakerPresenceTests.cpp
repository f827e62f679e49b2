/*
 * Exercises how microphone and system audio seconds, or the tracks of transcript lines, become an
 * optional presence, then the summing over a roster and the summary text of speaker diagnostics.
 * The inputs are literal tables, so the tests share no state and can run in any order. A missing
 * presence is std::nullopt and is checked as a result in its own right.
 */
#include "OrvoUI/Model/SpeakerPresence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OrvoUI::Model {
namespace {

TEST(SpeakerPresenceRules, FromSecondsTracksAndLines) {
    // A negative or NaN duration has to count as no sound: {-1, 4} gives remote, not both, and
    // {NAN, NAN} gives no presence.
    const std::vector<std::tuple<double, double, std::optional<SpeakerPresence>>> seconds = {
        {0, 0, std::nullopt},
        {3, 0, SpeakerPresence::room},
        {0, 0.1, SpeakerPresence::remote},
        {2, 5, SpeakerPresence::both},
        {-1, 4, SpeakerPresence::remote},
        {NAN, NAN, std::nullopt},
    };
    for (const auto& [mic, system, presence] : seconds) {
        EXPECT_EQ(presenceFromSeconds(mic, system), presence) << mic << " " << system;
    }

    auto sourced = [](std::string key, std::optional<Track> source) {
        return TranscriptLine{.id = "l", .time = "", .speakerID = std::move(key), .source = source};
    };
    EXPECT_EQ(presenceFromLines({sourced("s1", std::nullopt), sourced("s1", std::nullopt)}, "s1"),
              std::nullopt);
    EXPECT_EQ(presenceFromLines({sourced("s1", Track::me), sourced("s1", Track::others)}, "s1"),
              SpeakerPresence::both);
    // The others line belongs to s2, so s1 must stay at room.
    EXPECT_EQ(presenceFromLines({sourced("s1", Track::me), sourced("s2", Track::others)}, "s1"),
              SpeakerPresence::room);
    EXPECT_EQ(presenceFromLines({}, "s1"), std::nullopt);

    EXPECT_EQ(label(SpeakerPresence::both), "in the room + remote");
    EXPECT_EQ(fromRawValue<SpeakerPresence>("room"), SpeakerPresence::room);
    EXPECT_EQ(fromRawValue<SpeakerPresence>("Room"), std::nullopt);
    EXPECT_EQ(fromRawValue<SpeakerPresence>(""), std::nullopt);
}

TEST(SpeakerPresenceRules, RosterSumsEntriesOfOneKey) {
    // The lookup by key adds up both s1 entries, 4 s of mic and 6 s of system time, and gives
    // both. The member function on roster[0] sees its own 4 and 0 and gives room.
    const std::vector<MeetingSpeakerInfo> roster = {
        {.key = "s1", .uid = 1, .micSeconds = 4, .systemSeconds = 0},
        {.key = "s1", .uid = 2, .micSeconds = 0, .systemSeconds = 6},
        {.key = "s2", .uid = 3, .micSeconds = 9, .systemSeconds = 0},
    };
    EXPECT_EQ(MeetingSpeakerInfo::presence("s1", roster), SpeakerPresence::both);
    EXPECT_EQ(roster[0].presence(), SpeakerPresence::room);
    EXPECT_EQ(MeetingSpeakerInfo::presence("s3", roster), std::nullopt);
    EXPECT_EQ(MeetingSpeakerInfo::presence("S1", roster), std::nullopt);

    MeetingSpeakerInfo a = roster[0];
    MeetingSpeakerInfo b = a;
    b.voice = std::vector<float>{};
    EXPECT_NE(a, b);  // an absent voiceprint equals only an absent one
}

TEST(SpeakerDiagnosticsText, Summary) {
    // The flag changes the text for unified but not for hybrid, the "x" in the last field does not
    // show, and 0 takes the plural.
    const std::vector<std::pair<SpeakerDiagnostics, std::string>> cases = {
        {{SpeakerEngine::unified, true, 1, 0, {}}, "Standard · 1 speaker · 0 background lines"},
        {{SpeakerEngine::unified, false, 3, 1, {"x"}},
         "Compatibility (standard mode not loaded) · 3 speakers · 1 background line"},
        {{SpeakerEngine::hybrid, true, 0, 2, {}},
         "Compatibility · 0 speakers · 2 background lines"},
        {{SpeakerEngine::hybrid, false, 0, 2, {}},
         "Compatibility · 0 speakers · 2 background lines"},
    };
    for (const auto& [diagnostics, summary] : cases) EXPECT_EQ(diagnostics.summary(), summary);
}

}  // namespace
}  // namespace OrvoUI::Model
