// What becomes of pending voices: promotion, merges, expiry folds and drops,
// and the pending-voice trace.

#include "OrvoDomain/PendingTrace.h"
#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "RegistryScenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace OrvoDomain;
using namespace RegistryScenario;

using Moved = std::map<std::int64_t, std::int64_t>;

TEST(SpeakerRegistryPending, PromotedExactlyAtFourSecondsOfSpeech) {
    for (double speech : {3.99, 4.0}) {
        SpeakerRegistry registry;
        const auto id = addPending(registry, axis(0), Track::others, 10);
        registry.addSpeech({{id, 2.0}}, Track::others, {});
        registry.addSpeech({{id, speech - 2.0}}, Track::others, {});
        const auto moved = registry.resolvePending(Track::others, 11, false, {});
        if (speech < 4.0) {
            EXPECT_TRUE(moved.empty());
            EXPECT_TRUE(registry.isPending(id));
            EXPECT_TRUE(registry.identities().empty());
        } else {
            EXPECT_EQ(moved, (Moved{{id, 1}}));
            EXPECT_EQ(registry.pendingOutcomes().promoted, 1);
            ASSERT_EQ(registry.identities().size(), 1u);
            EXPECT_EQ(registry.identities()[0].speechSeconds.at(Track::others), 4.0);
        }
    }
}

TEST(SpeakerRegistryPending, ExpiresSixSecondsAfterFounding) {
    // Founded at 10.0 s; no neighbour and no target.
    struct Case {
        double speech, now;
        Moved expected;
        SpeakerRegistry::PendingOutcomes outcomes;
    };
    const Case cases[] = {
        {0.8, 15.9, {}, {}},
        {0.8, 16.0, {{1'000'001, 0}}, {0, 0, 0, 1}},
        {1.0, 16.0, {{1'000'001, 1}}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id = addPending(registry, axis(0), Track::others, 10.0);
        registry.addSpeech({{id, c.speech}}, Track::others, {});
        EXPECT_EQ(registry.resolvePending(Track::others, c.now, false, {}), c.expected) << c.now;
        EXPECT_EQ(registry.pendingOutcomes(), c.outcomes) << c.now;
        const auto settled = c.expected.empty() ? id : c.expected.at(id);
        EXPECT_EQ(registry.resolve(id), settled);
        if (settled == 0) {
            EXPECT_TRUE(registry.entries().empty());
        }
    }
}

TEST(SpeakerRegistryPending, MergeNeedsTheBestTargetToStandOut) {
    // The pending voice lies along axis 0 with 1 s of founding evidence
    // (reliability 0.581); targets have 60 s (0.921), so expected = 0.535 and
    // a merge needs 0.455. Only the margin over the runner-up decides here.
    struct Case {
        double best, runnerUp, speech;
        Moved expected;
        SpeakerRegistry::PendingOutcomes outcomes;
    };
    const Case cases[] = {
        {0.70, 0.65, 0.5, {}, {}},  // margin 0.05: not merged, still young
        {0.70, 0.55, 0.5, {{1'000'001, 1}}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id = addPending(registry, axis(0), Track::others, 10.0);
        registry.addSpeech({{id, c.speech}}, Track::others, {});
        const auto one = addVisible(registry, towards(0, c.best, 1), Track::others, 60);
        addVisible(registry, towards(0, c.runnerUp, 2), Track::others, 60);
        ASSERT_EQ(one, 1);
        EXPECT_EQ(registry.resolvePending(Track::others, 11, false, {}), c.expected);
        EXPECT_EQ(registry.pendingOutcomes(), c.outcomes);
    }
    // At expiry the margin still blocks the lenient merge: the short voice is dropped.
    SpeakerRegistry registry;
    const auto id = addPending(registry, axis(0), Track::others, 10.0);
    registry.addSpeech({{id, 0.5}}, Track::others, {});
    addVisible(registry, towards(0, 0.70, 1), Track::others, 60);
    addVisible(registry, towards(0, 0.65, 2), Track::others, 60);
    EXPECT_EQ(registry.resolvePending(Track::others, 16, false, {}), (Moved{{id, 0}}));
}

TEST(SpeakerRegistryPending, MergeBringsTheVoiceAndExpiryMergeDoesNot) {
    // A target with 20 s of speech expects 0.581 * 0.903 = 0.525 of the
    // pending voice: a merge needs 0.85 of that (0.446), the lenient merge
    // at expiry 0.6 of it (0.315).
    struct Case {
        double cosine, now;
        Moved expected;
        SpeakerRegistry::PendingOutcomes outcomes;
        bool voiceMoved;
    };
    const Case cases[] = {
        {0.50, 11, {{1'000'001, 1}}, {0, 1, 0, 0}, true},   // merged at once
        {0.40, 11, {}, {}, false},                          // waits
        {0.40, 16, {{1'000'001, 1}}, {0, 0, 1, 0}, false},  // lenient merge at expiry
        {0.30, 16, {{1'000'001, 0}}, {0, 0, 0, 1}, false},  // too unlike: dropped
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id = addPending(registry, axis(0), Track::others, 10.0);
        registry.addSpeech({{id, 0.5}}, Track::others, {{id, 10.2}});
        const auto target = addVisible(registry, towards(0, c.cosine, 1), Track::others, 20, 30.0);
        EXPECT_EQ(registry.resolvePending(Track::others, c.now, false, {}), c.expected)
            << c.cosine << " at " << c.now;
        EXPECT_EQ(registry.pendingOutcomes(), c.outcomes);
        if (c.expected.empty() || c.expected.at(id) == 0) continue;
        const auto e = entry(registry, target);
        ASSERT_TRUE(e.has_value());
        // Speech and first-seen time always move; the voice only on a real merge.
        EXPECT_EQ(e->speech.at(Track::others), 20.5);
        EXPECT_EQ(e->firstSeen, 10.0);
        EXPECT_EQ(e->weight > 20, c.voiceMoved);
        EXPECT_EQ(registry.resolve(id), target);
    }
}

TEST(SpeakerRegistryPending, ExpiredShortVoiceFoldsIntoTheSpeakerAroundIt) {
    // Neighbour fold needs cosine >= 0.5 * 0.581 * 0.921 = 0.268.
    struct Case {
        double cosine, speech;
        bool surrounded;
        Moved expected;
    };
    const Case cases[] = {
        {0.28, 0.5, true, {{1'000'001, 1}}},
        {0.25, 0.5, true, {{1'000'001, 0}}},   // too unlike the neighbour
        {0.28, 0.5, false, {{1'000'001, 0}}},  // nobody around it
        {0.28, 2.5, true, {{1'000'001, 2}}},   // too long to fold: promoted
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id = addPending(registry, axis(0), Track::others, 10.0);
        registry.addSpeech({{id, c.speech}}, Track::others, {});
        const auto around = addVisible(registry, towards(0, c.cosine, 1), Track::others, 60);
        Moved surroundedBy;
        if (c.surrounded) surroundedBy[id] = around;
        EXPECT_EQ(registry.resolvePending(Track::others, 16, false, surroundedBy), c.expected)
            << c.cosine << " " << c.speech;
        if (c.expected.at(id) == around) {
            EXPECT_EQ(registry.pendingOutcomes().expiredMerged, 1);
            EXPECT_EQ(entry(registry, around)->weight, 60);
        }
    }
}

TEST(SpeakerRegistryPending, ForceSettlesOnlyThisTracksVoices) {
    SpeakerRegistry registry;
    const auto mine = addPending(registry, axis(0), Track::me, 10.0);
    const auto theirs = addPending(registry, axis(1), Track::others, 10.0);
    registry.addSpeech({{mine, 1.5}}, Track::me, {});
    const auto moved = registry.resolvePending(Track::me, 10.5, true, {});
    EXPECT_EQ(moved, (Moved{{mine, 1}}));
    EXPECT_TRUE(registry.isPending(theirs));
}

TEST(SpeakerRegistryPending, OnlyOlderPendingVoicesAreTargets) {
    // Two pending voices with cosine 0.30: too unlike to share an id when the
    // younger was founded (its threshold was 0.31), but enough for a merge
    // (0.85 * 0.581 * 0.581 = 0.287). The younger merges into the older; the
    // older, examined first, does not see the younger as a target.
    SpeakerRegistry registry;
    const auto older = addPending(registry, axis(0), Track::others, 10.0);
    const auto younger = addPending(registry, towards(0, 0.30, 1), Track::others, 11.0);
    ASSERT_EQ(older, 1'000'001);
    ASSERT_EQ(younger, 1'000'002);
    EXPECT_EQ(registry.resolvePending(Track::others, 12, false, {}), (Moved{{younger, older}}));
    EXPECT_TRUE(registry.isPending(older));
    EXPECT_EQ(registry.resolve(younger), older);
    EXPECT_EQ(registry.pendingOutcomes().merged, 1);
}

TEST(SpeakerRegistryPending, TraceLinesAreByteStable) {
    EXPECT_EQ(pendingTraceLine("merge", 1'000'002, 3, 0.7, 0.535, 2.0, 16.0),
              "DBGPEND merge 1000002->3 cos 0.7 exp 0.535 speech 2.0 now 16.0\n");
    EXPECT_EQ(pendingTraceLine("neighbour", 1'000'001, 0, 1.0 / 3, 0.25, 0.5, 1e-5),
              "DBGPEND neighbour 1000001->0 cos 0.3333333333333333 exp 0.25 speech 0.5 now "
              "1e-05\n");
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.0"},           {-0.0, "-0.0"},
        {2.0, "2.0"},           {-3.5, "-3.5"},
        {0.1, "0.1"},           {0.0001, "0.0001"},
        {0.00001, "1e-05"},     {1.5e-7, "1.5e-07"},
        {123456.0, "123456.0"}, {1e16, "10000000000000000.0"},
        {2.5e20, "2.5e+20"},    {1e300, "1e+300"},
        {5e-324, "5e-324"},     {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestDoubleText(c.value), c.text) << c.text;
}

namespace {

// In a child process of its own: the switch is read once per process.
void settleWithTrace(const char* setting) {
    if (setting) {
        setenv("ORVO_DEBUG_PENDING", setting, 1);
    } else {
        unsetenv("ORVO_DEBUG_PENDING");
    }
    SpeakerRegistry registry;
    const auto id = addPending(registry, axis(0), Track::others, 10.0);
    registry.addSpeech({{id, 0.5}}, Track::others, {});
    addVisible(registry, towards(0, 0.5, 1), Track::others, 20);
    registry.resolvePending(Track::others, 11, false, {});
    std::fflush(stderr);
    std::exit(0);
}

}  // namespace

TEST(SpeakerRegistryPendingTrace, WrittenOnlyWhenSwitchedOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(settleWithTrace("1"), testing::ExitedWithCode(0),
                testing::HasSubstr("DBGPEND merge 1000001->1 cos "));
    for (const char* setting : {static_cast<const char*>(nullptr), "true", "0", "11"}) {
        EXPECT_EXIT(settleWithTrace(setting), testing::ExitedWithCode(0),
                    testing::Not(testing::HasSubstr("DBGPEND")))
            << (setting ? setting : "unset");
    }
}
