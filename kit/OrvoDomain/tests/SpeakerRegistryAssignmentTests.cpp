// Placing the local speakers of a window: scaled and fixed assignment.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "RegistryScenario.h"

#include <gtest/gtest.h>

using namespace OrvoDomain;
using namespace RegistryScenario;

using Placed = std::map<std::int64_t, std::int64_t>;

TEST(SpeakerRegistryAssignment, NewVoiceNeedsTwoSecondsOfCleanSpeech) {
    struct Case {
        SpeakerRegistry::Config config;
        double clean;
        Placed expected;
    };
    auto fixed = SpeakerRegistry::Config::fixedThresholds();
    fixed.newSpeakerMinSeconds = 2.0;
    const Case cases[] = {
        {{}, 2.0, {{0, 1'000'001}}},
        {{}, 1.9, {}},
        {fixed, 2.0, {{0, 1}}},
        {fixed, 1.9, {}},
        {SpeakerRegistry::Config::fixedThresholds(), 2.4, {}},  // the preset asks 2.5 s
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry(c.config);
        const auto placed = registry.assign({candidate(0, axis(0), c.clean)}, Track::others, 0.5);
        EXPECT_EQ(placed, c.expected) << c.clean << " scaled=" << c.config.evidenceScaled;
        if (c.expected.empty()) {
            EXPECT_TRUE(registry.entries().empty());
            continue;
        }
        const auto entries = registry.entries();
        const auto& e = entries.at(0);
        EXPECT_EQ(e.pending, c.config.evidenceScaled);
        EXPECT_EQ(e.tracks, std::set<Track>{Track::others});
        EXPECT_EQ(e.firstSeen, 0.5);
        EXPECT_DOUBLE_EQ(e.weight, c.clean);
        if (c.config.evidenceScaled) {
            EXPECT_EQ(e.foundedOn, Track::others);
            EXPECT_EQ(e.foundedAt, 0.5);
            EXPECT_EQ(e.foundingSeconds, c.clean);
        } else {
            EXPECT_EQ(e.foundedOn, std::nullopt);
        }
    }
}

TEST(SpeakerRegistryAssignment, ThresholdScalesWithTheEvidenceBehindBothVoices) {
    // 0.1 s against 0.1 s expects about 0.0177, so the floor 0.25 applies;
    // 4 s against 60 s expects about 0.7446, so 0.75 of it, about 0.5585.
    struct Case {
        double entrySeconds, candidateSeconds, cosine;
        bool matched;
    };
    const Case cases[] = {
        {0.1, 0.1, 0.251, true},
        {0.1, 0.1, 0.249, false},
        {60, 4, 0.559, true},
        {60, 4, 0.558, false},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id = addVisible(registry, axis(0), Track::others, c.entrySeconds);
        const auto placed = registry.assign(
            {candidate(0, towards(0, c.cosine, 1), c.candidateSeconds)}, Track::others, 1);
        if (c.matched) {
            EXPECT_EQ(placed, (Placed{{0, id}})) << c.cosine;
        } else if (c.candidateSeconds >= 2) {
            EXPECT_EQ(placed, (Placed{{0, 1'000'001}})) << c.cosine;  // a new voice instead
        } else {
            EXPECT_TRUE(placed.empty()) << c.cosine;  // too short to found, below the weak bar
        }
    }
}

TEST(SpeakerRegistryAssignment, SecondCandidateOfATakenEntryGetsItsIdWithoutUpdate) {
    SpeakerRegistry registry;
    const auto id = addVisible(registry, axis(0), Track::others, 60);
    const auto placed = registry.assign(
        {candidate(0, towards(0, 0.7, 1), 3.0), candidate(1, towards(0, 0.9, 2), 3.0)},
        Track::others, 1);
    EXPECT_EQ(placed, (Placed{{0, id}, {1, id}}));
    // Only the better-ranked candidate (local 1) sharpened the voice.
    const auto e = entry(registry, id);
    EXPECT_DOUBLE_EQ(e->weight, 60 + 3.0);
    EXPECT_GT(e->sum[2], 0);
    EXPECT_EQ(e->sum[1], 0);
}

TEST(SpeakerRegistryAssignment, VoiceUpdateNeedsCleanSpeechExpectedSimilarityAndMargin) {
    struct Case {
        const char* name;
        double clean, cosine, rivalCosine;
        bool updated;
    };
    // Entry evidence 60 s; a 3 s candidate expects 0.93*3/3.6 * 0.9208 = 0.7136.
    const Case cases[] = {
        {"clear match", 3.0, 0.7, 0.55, true},
        {"rival within the margin", 3.0, 0.7, 0.65, false},
        {"below 0.8 of expected", 3.0, 0.55, 0.0, false},
        {"short speech", 1.9, 0.9, 0.0, false},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id = addVisible(registry, axis(0), Track::others, 60);
        const auto rival = addVisible(registry, axis(1), Track::others, 60);
        // Voice along axis 0 with the given cosine, and towards axis 1 by the
        // rival's cosine; the rest on axis 2.
        std::vector<float> v(dimensions, 0.0f);
        v[0] = static_cast<float>(c.cosine);
        v[1] = static_cast<float>(c.rivalCosine);
        v[2] =
            static_cast<float>(std::sqrt(1 - c.cosine * c.cosine - c.rivalCosine * c.rivalCosine));
        const auto placed = registry.assign({candidate(0, v, c.clean)}, Track::others, 1);
        EXPECT_EQ(placed, (Placed{{0, id}})) << c.name;
        EXPECT_EQ(entry(registry, id)->weight > 60, c.updated) << c.name;
        EXPECT_EQ(entry(registry, rival)->weight, 60) << c.name;
    }
}

TEST(SpeakerRegistryAssignment, EntriesOfTheOtherTrackAreOutOfReachByDefault) {
    SpeakerRegistry registry;
    addVisible(registry, axis(0), Track::others, 60);
    // The same voice on the microphone founds its own pending entry.
    EXPECT_EQ(registry.assign({candidate(0, axis(0), 3)}, Track::me, 1), (Placed{{0, 1'000'001}}));

    // Below 1.0 the threshold lets a near-identical voice cross.
    SpeakerRegistry::Config lenient;
    lenient.crossTrackThreshold = 0.99;
    SpeakerRegistry crossing(lenient);
    const auto id = addVisible(crossing, axis(0), Track::others, 60);
    EXPECT_EQ(crossing.assign({candidate(0, axis(0), 3)}, Track::me, 1), (Placed{{0, id}}));
    EXPECT_EQ(entry(crossing, id)->tracks, (std::set<Track>{Track::me, Track::others}));
    EXPECT_EQ(crossing.assign({candidate(0, towards(0, 0.98, 1), 3)}, Track::me, 2),
              (Placed{{0, id}}));  // heard on "me" now, so no longer a crossing
}

TEST(SpeakerRegistryAssignment, FirstWindowOfTheUserMatchesTheVoiceprint) {
    const auto print = Voiceprint::make(axis(0), "m", 1, 20, 0.9);
    {
        // No entry yet: a visible entry is created for the user.
        SpeakerRegistry registry({}, print);
        const auto placed = registry.assign(
            {candidate(0, towards(0, 0.6, 1), 1.0), candidate(1, towards(0, 0.55, 2), 1.0)},
            Track::me, 2);
        // The second candidate cannot take the voiceprint pair again, and is
        // too short to found a voice of its own.
        EXPECT_EQ(placed, (Placed{{0, 1}}));
        ASSERT_TRUE(registry.enrolledMe().has_value());
        EXPECT_EQ(registry.enrolledMe()->id, 1);
        EXPECT_NEAR(registry.enrolledMe()->similarity, 0.6, 1e-6);
        EXPECT_FALSE(registry.isPending(1));
    }
    {
        // A pending entry the voice already has is marked and promoted.
        SpeakerRegistry registry({}, print);
        // The entry's voice is 0.45 like the voiceprint; the candidate is 0.9
        // like the voiceprint and 0.53 like the entry, which reaches the
        // entry's threshold (0.48) but ranks below the voiceprint pair.
        std::vector<float> voice(dimensions, 0.0f);
        voice[0] = 0.45f;
        voice[1] = 0.893f;
        std::vector<float> user(dimensions, 0.0f);
        user[0] = 0.9f;
        user[1] = 0.14f;
        user[2] = 0.4127f;
        const auto pending = addPending(registry, voice, Track::me, 0, 10.0);
        ASSERT_TRUE(registry.isPending(pending));
        const auto placed = registry.assign({candidate(0, user, 3.0)}, Track::me, 2);
        EXPECT_EQ(placed, (Placed{{0, 1}}));
        EXPECT_EQ(registry.resolve(pending), 1);
        EXPECT_FALSE(registry.isPending(1));
        EXPECT_NEAR(registry.enrolledMe()->similarity, 0.9, 1e-3);
        EXPECT_EQ(registry.pendingOutcomes().promoted, 1);
    }
}

TEST(SpeakerRegistryAssignment, ContinuityKeepsTheSpeakerItCarriesOn) {
    // Entries 1 (axis 0) and 2 (axis 1) with 60 s each. A 1.5 s candidate
    // expects 0.93*1.5/2.1 * 0.9208 = 0.612: a cosine of 0.32 misses the
    // threshold (0.459) but reaches half the expected similarity (0.306).
    // Equal shares look at the lower id only.
    struct Case {
        const char* name;
        double weakThreshold;
        std::vector<float> voice;
        std::map<std::int64_t, double> continuity;
        Placed expected;
    };
    const auto likeOne = towards(0, 0.32, 2);
    const auto likeTwo = towards(1, 0.32, 2);
    const Case cases[] = {
        {"carries on 1", 0.9, likeOne, {{1, 0.7}, {2, 0.7}}, {{0, 1}}},
        {"tie looks at 1, which does not fit", 0.9, likeTwo, {{1, 0.7}, {2, 0.7}}, {}},
        {"carries on 2", 0.9, likeTwo, {{2, 0.7}}, {{0, 2}}},
        {"below the veto", 0.9, likeOne, {{1, 0.59}}, {}},
        {"below the veto, weak attachment", 0.3, likeOne, {{1, 0.59}}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SpeakerRegistry::Config config;
        config.weakThreshold = c.weakThreshold;
        SpeakerRegistry registry(config);
        addVisible(registry, axis(0), Track::others, 60);
        addVisible(registry, axis(1), Track::others, 60);
        EXPECT_EQ(registry.assign({candidate(0, c.voice, 1.5, c.continuity)}, Track::others, 1),
                  c.expected)
            << c.name;
        // Continuity places without sharpening the voice.
        EXPECT_EQ(entry(registry, 1)->weight, 60) << c.name;
    }
}

TEST(SpeakerRegistryAssignment, CandidatesWithoutUsableEmbeddingsAreNotPlaced) {
    for (auto config : {SpeakerRegistry::Config{}, SpeakerRegistry::Config::fixedThresholds()}) {
        SpeakerRegistry registry(config);
        const auto id = addVisible(registry, axis(0), Track::others, 60);
        const std::vector<float> zero(dimensions, 0.0f);
        const auto placed = registry.assign(
            {candidate(0, std::nullopt, 5, {{id, 1.0}}), candidate(1, zero, 5, {{id, 1.0}})},
            Track::others, 1);
        EXPECT_TRUE(placed.empty()) << config.evidenceScaled;
    }
}

TEST(SpeakerRegistryAssignment, FixedAssignmentUsesRawScoresAndContinuityBonus) {
    auto config = SpeakerRegistry::Config::fixedThresholds();
    config.continuityWeight = 0.3;
    struct Case {
        double cosine, share, clean;
        Placed expected;
    };
    const Case cases[] = {
        {0.55, 0.0, 1.0, {{0, 1}}},                              // reaches assignThreshold 0.5
        {0.4, 0.0, 1.0, {{0, 1}}},                               // weak attachment (0.4 >= 0.3)
        {0.25, 0.0, 1.0, {}},       {0.25, 0.9, 1.0, {{0, 1}}},  // 0.25 + 0.27 with the bonus
        {0.25, 0.0, 2.6, {{0, 2}}},                              // a new visible voice
    };
    for (const auto& c : cases) {
        SpeakerRegistry fresh(config);
        fresh.assign({candidate(0, axis(0), 3)}, Track::others, 0);
        EXPECT_EQ(fresh.assign({candidate(0, towards(0, c.cosine, 1), c.clean, {{1, c.share}})},
                               Track::others, 1),
                  c.expected)
            << c.cosine << " " << c.share;
        EXPECT_EQ(fresh.pendingOutcomes(), SpeakerRegistry::PendingOutcomes{});
    }
}
