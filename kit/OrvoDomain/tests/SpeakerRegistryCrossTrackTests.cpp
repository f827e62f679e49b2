// Joining one voice heard on both tracks.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "RegistryScenario.h"

#include <gtest/gtest.h>

using namespace OrvoDomain;
using namespace RegistryScenario;

using Merged = std::map<std::int64_t, std::int64_t>;
using Voices = std::map<std::int64_t, SpeakerRegistry::TrackVoice>;

namespace {

// A registry holding visible ids 1 ... count, alternating tracks.
void fill(SpeakerRegistry& registry, int count) {
    // Even i goes to the me track, so odd ids are founded on me and even ids on others. The table
    // below still passes id 2 as a me voice and id 5 as an others voice: pairing goes by the track
    // named in the call, not by the one the entry was founded on.
    for (int i = 0; i < count; ++i) {
        addVisible(registry, axis(static_cast<std::size_t>(i)), i % 2 ? Track::others : Track::me,
                   20);
    }
}

SpeakerRegistry::TrackVoice voice(std::vector<float> v, double seconds) {
    return {std::move(v), seconds};
}

}  // namespace

// An expected map reads dropped id to kept id, and the smaller id survives whichever track it is
// on: me 8 with others 4 gives {8, 4}. In the best-partner row 9 joins 3 at 0.85 rather than 2 at
// 0.80, and 2 then stays unmerged because 9 is used up.
TEST(SpeakerRegistryCrossTrack, PairsTheMostSimilarVoicesOnce) {
    struct Case {
        const char* name;
        Voices me, others;
        std::set<std::int64_t> excluding;
        Merged expected;
        double threshold = 0.7;
    };
    const auto base = axis(0);
    // Kept as a variable so that the threshold row can take its limit from the cosine of these
    // same float vectors. A literal 0.7 could differ by rounding and would no longer test that
    // equality counts as a match.
    const auto at70 = towards(0, 0.7, 1);
    const Case cases[] = {
        {"a clear pair",
         {{2, voice(base, 40)}},
         {{5, voice(towards(0, 0.72, 1), 30)}},
         {},
         {{5, 2}}},
        {"exactly the threshold",
         {{2, voice(base, 40)}},
         {{5, voice(at70, 30)}},
         {},
         {{5, 2}},
         SpeakerMath::cosine(base, at70)},
        {"just below", {{2, voice(base, 40)}}, {{5, voice(towards(0, 0.6999, 1), 30)}}, {}, {}},
        {"too little speech", {{2, voice(base, 14.9)}}, {{5, voice(base, 30)}}, {}, {}},
        {"heard on both tracks",
         {{2, voice(base, 40)}, {5, voice(base, 20)}},
         {{5, voice(base, 30)}},
         {},
         {}},
        {"excluded", {{2, voice(base, 40)}}, {{5, voice(base, 30)}}, {2}, {}},
        {"best partner wins",
         {{2, voice(towards(0, 0.80, 1), 40)}, {3, voice(towards(0, 0.85, 2), 40)}},
         {{9, voice(base, 30)}},
         {},
         {{9, 3}}},
        {"smaller id survives", {{8, voice(base, 40)}}, {{4, voice(base, 30)}}, {}, {{8, 4}}},
        {"equal partners: smaller others id",
         {{2, voice(base, 40)}},
         {{6, voice(base, 30)}, {5, voice(base, 30)}},
         {},
         {{5, 2}}},
        {"different lengths", {{2, voice(base, 40)}}, {{5, voice(axis(0, 8), 30)}}, {}, {}},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        // Nine entries cover the largest id in the table. A merge removes entries, so each row
        // needs its own registry.
        fill(registry, 9);
        const auto merged = registry.mergeAcrossTracks(
            {{Track::me, c.me}, {Track::others, c.others}}, c.threshold, 15, c.excluding);
        EXPECT_EQ(merged, c.expected) << c.name;
        // Each reported pair must take exactly one entry away, so one merge leaves 8 of 9.
        EXPECT_EQ(registry.entries().size(), 9 - c.expected.size()) << c.name;
    }
}

TEST(SpeakerRegistryCrossTrack, NothingToCompareChangesNothing) {
    SpeakerRegistry registry;
    fill(registry, 3);
    const auto before = registry.identities();
    EXPECT_TRUE(registry.mergeAcrossTracks({}, 0.7, 15, {}).empty());
    EXPECT_TRUE(
        registry.mergeAcrossTracks({{Track::me, {{1, voice(axis(0), 40)}}}}, 0.7, 15, {}).empty());
    EXPECT_EQ(registry.identities(), before);
}

TEST(SpeakerRegistryCrossTrack, MergedIdCarriesTheCombinedSpeech) {
    SpeakerRegistry registry;
    // The two entries are founded on different axes, yet the call below passes axis 0 for both.
    // They merge because the voices handed in are compared, not the stored ones.
    const auto two = addVisible(registry, axis(0), Track::me, 40, 5.0);
    const auto five = addVisible(registry, axis(1), Track::others, 30, 2.0);
    const auto merged = registry.mergeAcrossTracks(
        {{Track::me, {{two, voice(axis(0), 40)}}}, {Track::others, {{five, voice(axis(0), 30)}}}},
        0.7, 15, {});
    EXPECT_EQ(merged, (Merged{{five, two}}));
    const auto identities = registry.identities();
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities[0].id, two);
    EXPECT_EQ(identities[0].speechSeconds,
              (std::map<Track, double>{{Track::me, 40}, {Track::others, 30}}));
    // The earlier time wins even though it belonged to the dropped id: 2.0 against 5.0.
    EXPECT_EQ(identities[0].firstSeen, 2.0);
    // Holders of the dropped id are led to the kept one.
    EXPECT_EQ(registry.resolve(five), two);
    EXPECT_FALSE(registry.isPending(five));
    EXPECT_EQ(registry.centroid(five), std::nullopt);

    // A pair whose ids name no entry is still reported.
    EXPECT_EQ(registry.mergeAcrossTracks({{Track::me, {{70, voice(axis(0), 40)}}},
                                          {Track::others, {{80, voice(axis(0), 40)}}}},
                                         0.7, 15, {}),
              (Merged{{80, 70}}));
    EXPECT_EQ(registry.identities().size(), 1u);
}
