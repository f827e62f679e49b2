/*
 * Exercises the suggestion that two voices in a meeting are one speaker. A roster and a set of
 * declined pairs go in; qualified entries are compared by the cosine of their voiceprints, and the
 * closest pairs come back as hints with a key to keep and a key to drop. Small integer vectors
 * give cosines that can be worked out by hand, so the tests can probe the threshold and the tie
 * rules exactly.
 */
#include "OrvoUI/Model/SpeakerHint.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

// The default 20 seconds clear the least speaking time, which adds microphone and system seconds
// together, so tests of other rules can leave them out.
MeetingSpeakerInfo voice(std::string key, std::int64_t uid, std::vector<float> print,
                         double mic = 20, double system = 0) {
    return MeetingSpeakerInfo{.key = std::move(key),
                              .uid = uid,
                              .micSeconds = mic,
                              .systemSeconds = system,
                              .voice = std::move(print)};
}

std::vector<std::string> ids(const std::vector<SpeakerHint>& hints) {
    std::vector<std::string> out;
    for (const SpeakerHint& hint : hints) out.push_back(hint.id());
    return out;
}

TEST(SpeakerHintSuggestions, KeepsTheLowerUid) {
    // cos((1,0), (4,3)) = 4/5 exactly.
    const std::vector<MeetingSpeakerInfo> roster = {voice("s1", 5, {1, 0}), voice("s4", 2, {4, 3})};
    const auto hints = SpeakerHint::suggestions(roster, {});
    ASSERT_EQ(hints.size(), 1u);
    // uid 2 is below 5, so s4 stays although s1 comes first in the roster.
    EXPECT_EQ(hints[0], (SpeakerHint{"s4", "s1", {2, 5}, 0.8}));
    EXPECT_EQ(hints[0].id(), "s4+s1");

    // A declined pair is held as kept uid, then dropped uid; the reverse order does not silence
    // the hint.
    EXPECT_TRUE(SpeakerHint::suggestions(roster, {SpeakerPair{2, 5}}).empty());
    EXPECT_EQ(SpeakerHint::suggestions(roster, {SpeakerPair{5, 2}}).size(), 1u);

    // Equal uids: the later entry stays.
    const auto same =
        SpeakerHint::suggestions({voice("s1", 3, {1, 0}), voice("s2", 3, {4, 3})}, {});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].keepKey, "s2");
}

TEST(SpeakerHintSuggestions, ThresholdIsInclusive) {
    // cos((1,0), (3,4)) = 3/5 exactly; cos((1,0,0), (30,40,1)) = 30/sqrt(2501) < 0.6.
    EXPECT_EQ(SpeakerHint::suggestions({voice("s1", 1, {1, 0}), voice("s2", 2, {3, 4})}, {}).size(),
              1u);
    EXPECT_TRUE(
        SpeakerHint::suggestions({voice("s1", 1, {1, 0, 0}), voice("s2", 2, {30, 40, 1})}, {})
            .empty());
}

TEST(SpeakerHintSuggestions, OnlyQualifiedCandidatesTakePart) {
    // Entries that share this print would reach cosine 1 with the partner, so an empty result
    // comes from the named disqualifier and not from a low score.
    const std::vector<float> print = {2, 1, 2};
    const MeetingSpeakerInfo partner = voice("s9", 9, print);
    MeetingSpeakerInfo me = voice("s1", 1, print);
    me.isMe = true;
    MeetingSpeakerInfo background = voice("s1", 1, print);
    background.isBackground = true;
    MeetingSpeakerInfo silent = voice("s1", 1, print);
    silent.voice.reset();
    const std::vector<std::pair<std::string, MeetingSpeakerInfo>> excluded = {
        {"short", voice("s1", 1, print, 6, 3.9)},
        {"user", me},
        {"background", background},
        {"no voiceprint", silent},
        {"empty key", voice("", 1, print)},
        {"me key", voice("me", 1, print)},
        {"same key", voice("s9", 1, print)},
        {"other length", voice("s1", 1, std::vector<float>(4, 1))},
        {"all zero", voice("s1", 1, {0, 0, 0})},
    };
    for (const auto& [why, entry] : excluded) {
        EXPECT_TRUE(SpeakerHint::suggestions({entry, partner}, {}).empty()) << why;
    }
    // 6 + 4 = 10 seconds is enough where 6 + 3.9 = 9.9 was not, which also shows that the partner
    // can pair.
    EXPECT_EQ(SpeakerHint::suggestions({voice("s1", 1, print, 6, 4), partner}, {}).size(), 1u);
    // A zero vector has no direction, so two of them give no hint even though they are equal.
    EXPECT_TRUE(SpeakerHint::suggestions({voice("s1", 1, {0, 0, 0}), voice("s2", 2, {0, 0, 0})}, {})
                    .empty());
    EXPECT_TRUE(SpeakerHint::suggestions({voice("s1", 1, std::vector<float>(192, 1)),
                                          voice("s2", 2, std::vector<float>(256, 1))},
                                         {})
                    .empty());
    EXPECT_TRUE(SpeakerHint::suggestions({}, {}).empty());
    EXPECT_TRUE(SpeakerHint::suggestions({partner}, {}).empty());
}

TEST(SpeakerHintSuggestions, ClosestPairsWinAndKeysAreUsedOnce) {
    // B–C 10/sqrt(109) ≈ 0.958, A–B 10/sqrt(125) ≈ 0.894, A–C ≈ 0.856.
    const std::vector<MeetingSpeakerInfo> roster = {
        voice("A", 1, {10, 0, 5}), voice("B", 2, {10, 0, 0}), voice("C", 3, {10, 3, 0})};
    // B–C is taken first and uses up both keys, so A is left without a partner though A–B also
    // passes the threshold.
    EXPECT_EQ(ids(SpeakerHint::suggestions(roster, {})), (std::vector<std::string>{"B+C"}));
    // Declining B–C lets the next closest pair through.
    EXPECT_EQ(ids(SpeakerHint::suggestions(roster, {SpeakerPair{2, 3}})),
              (std::vector<std::string>{"A+B"}));

    // Equal similarities order by kept uid, then dropped uid.
    const std::vector<MeetingSpeakerInfo> ties = {voice("w", 4, {1, 1}), voice("x", 3, {1, 1}),
                                                  voice("y", 2, {1, 1}), voice("z", 1, {1, 1})};
    // All six pairs have similarity 1. Uids 1 and 2 come first and use up z and y; pairs that
    // touch either fall away until 3 and 4 give x+w.
    const auto hints = SpeakerHint::suggestions(ties, {});
    EXPECT_EQ(ids(hints), (std::vector<std::string>{"z+y", "x+w"}));
}

TEST(SpeakerHintSuggestions, SampleHint) {
    const SpeakerHint sample = SpeakerHint::sample();
    EXPECT_EQ(sample.pair, (SpeakerPair{2, 4}));
    EXPECT_DOUBLE_EQ(sample.similarity, 0.82);
    EXPECT_NE(sample.keepKey, sample.dropKey);
}

}  // namespace
}  // namespace OrvoUI::Model
