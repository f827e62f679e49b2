/*
 * Checks how MeResolver picks, among the voices heard on the microphone, the one that belongs to
 * the user. The tests hand resolve() the speaker identities, the measured microphone lines, a
 * floor level, an optional enrolled match and a config, then compare the whole decision: the
 * chosen id, its evidence and the ids absorbed into it. Two small builders fill in the inputs, so
 * that a case states just the numbers it depends on. The helpers stats(), median() and ids() are
 * checked directly, with values small enough to redo by hand.
 */
#include "OrvoPipeline/MeResolver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::MeEvidence;
using OrvoDomain::SpeakerIdentity;
using OrvoDomain::Track;

namespace {

// Speech seconds are kept per track. With the default empty map nothing is recorded for the
// identity, so stats() has to count the seconds of its lines instead.
SpeakerIdentity speakerIdentity(std::int64_t id, std::map<Track, double> speech = {}) {
    return SpeakerIdentity{id, false, std::nullopt, std::move(speech), 0, false, std::nullopt};
}

// Seconds come before clarity here but after it in MicLine, so that clarity can be left at its
// default.
MeResolver::MicLine micLine(std::int64_t speaker, double level, double seconds,
                            double clarity = 20) {
    return MeResolver::MicLine{speaker, level, clarity, seconds};
}

}  // namespace

TEST(MeResolver, EnrolledMatchWinsWhateverElse) {
    MeResolver::Config off;
    off.heuristic = false;
    // With no voices, no lines, no floor and the heuristic off, the enrolled match is the one
    // input left that can produce a decision.
    const auto decision =
        MeResolver::resolve({}, {}, std::nullopt, MeResolver::EnrolledMatch{4, 0.8}, off);
    ASSERT_TRUE(decision);
    EXPECT_EQ(*decision, (MeResolver::Decision{4, MeEvidence::voiceprint(0.8), {}}));
    EXPECT_EQ(decision->ids(), std::set<std::int64_t>{4});
}

TEST(MeResolver, Decisions) {
    struct Case {
        const char* name;
        std::vector<SpeakerIdentity> identities;
        std::vector<MeResolver::MicLine> lines;
        std::optional<double> floor;
        MeResolver::Config config;
        std::optional<MeResolver::Decision> expected;
    };
    MeResolver::Config noAbsorb;
    noAbsorb.absorbCloseVoices = false;
    MeResolver::Config noHeuristic;
    noHeuristic.heuristic = false;
    const MeResolver::Config defaults;
    // The evidence holds the winner's level minus the floor: -38 over a floor of -70 gives 32.
    auto nearField = [](std::int64_t id, double above, std::vector<std::int64_t> absorbed = {}) {
        return MeResolver::Decision{id, MeEvidence::nearField(above), std::move(absorbed)};
    };
    // The cases hold the limits from both sides. A voice 32 dB above the floor is accepted and one
    // at 29 dB is not; 2.9 s of speech is too little where 10 s is enough. Beside a winner with 10
    // s, a voice 4 dB quieter blocks the decision with 6 s but is absorbed with 4 s. The voice at
    // -50 stands 40 dB above its floor, yet 12 dB under the winner, so it plays neither role. In
    // the last case the louder voice loses, with 2 s against 30 s.
    const Case cases[] = {
        {"no floor yet",
         {speakerIdentity(1)},
         {micLine(1, -38, 10)},
         std::nullopt,
         defaults,
         std::nullopt},
        {"heuristic off",
         {speakerIdentity(1)},
         {micLine(1, -38, 10)},
         -70.0,
         noHeuristic,
         std::nullopt},
        {"one near voice",
         {speakerIdentity(1)},
         {micLine(1, -38, 10)},
         -70.0,
         defaults,
         nearField(1, 32)},
        {"too little speech",
         {speakerIdentity(1)},
         {micLine(1, -38, 2.9)},
         -70.0,
         defaults,
         std::nullopt},
        {"a system-audio voice",
         {speakerIdentity(1, {{Track::others, 12}})},
         {micLine(1, -38, 10)},
         -70.0,
         defaults,
         std::nullopt},
        {"not far enough above the floor",
         {speakerIdentity(1)},
         {micLine(1, -41, 10)},
         -70.0,
         defaults,
         std::nullopt},
        {"a close rival",
         {speakerIdentity(1), speakerIdentity(2)},
         {micLine(1, -38, 10), micLine(2, -42, 6)},
         -75.0,
         defaults,
         std::nullopt},
        {"a brief close voice is absorbed",
         {speakerIdentity(1), speakerIdentity(2)},
         {micLine(1, -38, 10), micLine(2, -42, 4)},
         -75.0,
         defaults,
         nearField(1, 37, {2})},
        {"no absorption when switched off",
         {speakerIdentity(1), speakerIdentity(2)},
         {micLine(1, -38, 10), micLine(2, -42, 4)},
         -75.0,
         noAbsorb,
         nearField(1, 37)},
        {"a voice with 1 s is absorbed",
         {speakerIdentity(5), speakerIdentity(3)},
         {micLine(5, -38, 10), micLine(3, -40, 1)},
         -75.0,
         defaults,
         nearField(5, 37, {3})},
        {"a far voice is neither rival nor absorbed",
         {speakerIdentity(1), speakerIdentity(2)},
         {micLine(1, -38, 10), micLine(2, -50, 10)},
         -90.0,
         defaults,
         nearField(1, 52)},
        {"an equally loud voice is a rival",
         {speakerIdentity(7), speakerIdentity(3)},
         {micLine(7, -38, 10), micLine(3, -38, 10)},
         -75.0,
         defaults,
         std::nullopt},
        {"highest score wins",
         {speakerIdentity(1), speakerIdentity(2)},
         {micLine(1, -40, 30), micLine(2, -30, 2)},
         -75.0,
         defaults,
         nearField(1, 35, {2})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeResolver::resolve(c.identities, c.lines, c.floor, std::nullopt, c.config),
                  c.expected)
            << c.name;
    }
}

TEST(MeResolver, EqualScoresChooseTheSmallerId) {
    MeResolver::Config config;
    // Two equally loud voices with 10 s each would normally end without a decision, as in the
    // table above. Lifting the share removes that block, so the tie itself has to be settled, and
    // id 3 wins although it is listed second.
    config.rivalShare = 10;  // nobody is a rival
    config.absorbCloseVoices = false;
    const auto decision = MeResolver::resolve({speakerIdentity(7), speakerIdentity(3)},
                                              {micLine(7, -38, 10), micLine(3, -38, 10)}, -75.0,
                                              std::nullopt, config);
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->id, 3);
}

TEST(MeResolver, StatsPreferTheRecordedMicrophoneSpeech) {
    // Identity 2 has 42 s recorded for the microphone, which replaces the 5 s its lines add up to.
    // Identity 1 has none, so its lines count: 2 + 4 = 6 s, with medians of -25 for level and 20
    // for clarity. The result keeps the order of the identities, not that of the lines.
    const auto stats = MeResolver::stats(
        {speakerIdentity(2, {{Track::me, 42}}), speakerIdentity(9), speakerIdentity(1)},
        {micLine(1, -30, 2, 10), micLine(2, -40, 3, 5), micLine(1, -20, 4, 30),
         micLine(2, -50, 1, 7), micLine(2, -45, 1, 6)});
    ASSERT_EQ(stats.size(), 2u);  // identity 9 has no lines
    EXPECT_EQ(stats[0], (MeResolver::MicStats{2, 42, -45, 6}));
    EXPECT_EQ(stats[1], (MeResolver::MicStats{1, 6, -25, 20}));
}

TEST(MeResolver, Median) {
    // The input need not be sorted, and an even count averages the middle two: (2 + 3) / 2 = 2.5.
    // An empty list gives the plain number -120, so a caller cannot tell it from a real median of
    // -120.
    EXPECT_EQ(MeResolver::median({3, 1, 2}), 2);
    EXPECT_EQ(MeResolver::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(MeResolver::median({}), -120);
    EXPECT_EQ(MeResolver::median({-7}), -7);
}

TEST(MeResolver, DecisionIdsJoinTheAbsorbedVoices) {
    const MeResolver::Decision d{4, MeEvidence::nearField(31), {2, 9}};
    EXPECT_EQ(d.ids(), (std::set<std::int64_t>{2, 4, 9}));
}
