// Ids, aliases, identities and merges of the speaker registry.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "RegistryScenario.h"

#include <gtest/gtest.h>

using namespace OrvoDomain;
using namespace RegistryScenario;

TEST(SpeakerRegistry, FreshRegistryAnswersNeutrally) {
    SpeakerRegistry registry;
    EXPECT_TRUE(registry.identities().empty());
    EXPECT_EQ(registry.enrolledMe(), std::nullopt);
    EXPECT_EQ(registry.pendingOutcomes(), SpeakerRegistry::PendingOutcomes{});
    // An id the registry never handed out resolves to itself, so a caller can pass an id through
    // resolve without checking it first.
    EXPECT_EQ(registry.resolve(7), 7);
    EXPECT_FALSE(registry.isPending(7));
    EXPECT_EQ(registry.centroid(7), std::nullopt);
    registry.merge(7, 8);  // unknown ids change nothing
    EXPECT_TRUE(registry.entries().empty());
}

TEST(SpeakerRegistry, PendingIdsCountFromOneMillionAndPromotionTakesTheNextVisibleId) {
    SpeakerRegistry registry;
    const auto first = addPending(registry, axis(0), Track::others, 0);
    const auto second = addPending(registry, axis(1), Track::others, 0);
    EXPECT_EQ(first, 1'000'001);
    EXPECT_EQ(second, 1'000'002);
    EXPECT_TRUE(registry.isPending(first));

    EXPECT_EQ(addVisible(registry, axis(2), Track::others, 10), 1);
    EXPECT_EQ(addVisible(registry, axis(3), Track::others, 10), 2);

    // Only first is given speech here. It appears in the returned map from old id to new id, while
    // second does not; with 1 and 2 already taken, the next visible id is 3.
    registry.addSpeech({{first, 4.0}}, Track::others, {});
    const auto moved = registry.resolvePending(Track::others, 1.0, false, {});
    EXPECT_EQ(moved, (std::map<std::int64_t, std::int64_t>{{first, 3}}));
    EXPECT_EQ(registry.resolve(first), 3);
    EXPECT_FALSE(registry.isPending(first));  // no entry carries the old id any more
    EXPECT_FALSE(registry.isPending(3));
    EXPECT_EQ(registry.pendingOutcomes().promoted, 1);
}

TEST(SpeakerRegistry, VisibleIdsAreNeverReusedAfterTheHighestWasMerged) {
    SpeakerRegistry registry;
    const auto one = addVisible(registry, axis(0), Track::others, 10);
    const auto two = addVisible(registry, axis(1), Track::others, 10);
    registry.merge(two, one);
    // After the merge the highest id still carried by an entry is 1. Counting on from there would
    // hand out 2 again, and resolve(2) could no longer lead to the merged speaker's entry.
    EXPECT_EQ(addVisible(registry, axis(2), Track::others, 10), 3);
    // The merged id leads to the entry that carries its speech now.
    EXPECT_EQ(registry.resolve(two), one);
    // centroid looks for an entry that carries exactly this id and does not follow aliases, so a
    // caller holding an old id has to resolve it first.
    EXPECT_EQ(registry.centroid(two), std::nullopt);
}

TEST(SpeakerRegistry, AliasChainLeadsThroughPromotionAndMerge) {
    SpeakerRegistry registry;
    std::vector<SpeakerRegistry::Candidate> window;
    for (std::int64_t local = 0; local < 4; ++local) {
        window.push_back(candidate(local, axis(static_cast<std::size_t>(local)), 2.0));
    }
    const auto placed = registry.assign(window, Track::others, 0);
    ASSERT_EQ(placed.at(3), 1'000'004);

    // 1'000'003 gets no speech and stays pending. The visible ids leave no gap for it, so
    // 1'000'004 becomes 3 and not 4.
    registry.addSpeech({{1'000'001, 4}, {1'000'002, 4}, {1'000'004, 4}}, Track::others, {});
    const auto moved = registry.resolvePending(Track::others, 1.0, false, {});
    EXPECT_EQ(moved, (std::map<std::int64_t, std::int64_t>{
                         {1'000'001, 1}, {1'000'002, 2}, {1'000'004, 3}}));
    EXPECT_TRUE(registry.isPending(1'000'003));

    // The last pending id now needs two steps, 1'000'004 to 3 by promotion and 3 to 1 by the
    // merge. resolve has to follow both, or it would return an id that no entry carries.
    registry.merge(3, 1);
    EXPECT_EQ(registry.resolve(1'000'004), 1);
    EXPECT_EQ(registry.resolve(3), 1);
    EXPECT_EQ(registry.resolve(1'000'001), 1);
}

TEST(SpeakerRegistry, IdentitiesShowVisibleEntriesOnly) {
    const auto print = Voiceprint::make(axis(0), "model", 1, 30, 0.9);
    SpeakerRegistry registry({}, print);
    // A first window that matches the voiceprint becomes the user at once.
    const auto placed = registry.assign({candidate(0, towards(0, 0.8, 1), 2.5)}, Track::me, 3.0);
    const auto me = placed.at(0);
    EXPECT_EQ(me, 1);
    addPending(registry, axis(5), Track::others, 4.0);
    // An entry with speech only on "others" (and 0 s on "me") and no voice.
    const auto voiceless =
        addVisible(registry, std::vector<float>(dimensions, 0.0f), Track::others, 0);
    registry.addSpeech({{voiceless, 5.0}}, Track::others, {{voiceless, 1.5}});
    // Zero seconds on a track must not create an entry for it: the speechSeconds of the voiceless
    // speaker are expected to hold "others" alone.
    registry.addSpeech({{voiceless, 0.0}, {me, 2.0}}, Track::me, {});

    const auto identities = registry.identities();
    ASSERT_EQ(identities.size(), 2u);
    EXPECT_EQ(identities[0].id, me);
    EXPECT_TRUE(identities[0].isMe);
    // The expected value is built from the actual one, so this line checks only the kind of
    // evidence; the next compares the number, 0.8, with a tolerance.
    EXPECT_EQ(identities[0].meEvidence, MeEvidence::voiceprint(identities[0].meEvidence->value));
    EXPECT_NEAR(identities[0].meEvidence->value, 0.8, 1e-6);
    EXPECT_EQ(identities[0].speechSeconds, (std::map<Track, double>{{Track::me, 2.0}}));
    EXPECT_EQ(identities[0].firstSeen, 3.0);
    ASSERT_TRUE(identities[0].voice.has_value());
    EXPECT_NEAR(SpeakerMath::cosine(*identities[0].voice, towards(0, 0.8, 1)), 1.0, 1e-6);

    EXPECT_EQ(identities[1].id, voiceless);
    EXPECT_FALSE(identities[1].isMe);
    EXPECT_EQ(identities[1].meEvidence, std::nullopt);
    EXPECT_EQ(identities[1].speechSeconds, (std::map<Track, double>{{Track::others, 5.0}}));
    EXPECT_EQ(identities[1].firstSeen, 0.0);
    EXPECT_EQ(identities[1].voice, std::nullopt);

    const auto enrolled = registry.enrolledMe();
    ASSERT_TRUE(enrolled.has_value());
    EXPECT_EQ(enrolled->id, me);
}

TEST(SpeakerRegistry, MergeMovesSpeechTracksFirstSeenAndUserMark) {
    SpeakerRegistry registry;
    const auto kept = addVisible(registry, axis(0), Track::others, 10, 5.0);
    const auto gone = addVisible(registry, axis(1), Track::me, 4, 2.0);
    registry.addSpeech({{gone, 1.0}}, Track::others, {});

    // Merging an entry into itself or into an id nobody carries must be a no-op; otherwise the
    // source would be removed with no entry left to take its speech.
    registry.merge(kept, kept);
    registry.merge(gone, 99);
    ASSERT_EQ(registry.entries().size(), 2u);

    registry.merge(gone, kept);
    const auto entries = registry.entries();
    ASSERT_EQ(entries.size(), 1u);
    const auto& e = entries[0];
    EXPECT_EQ(e.id, kept);
    // Seconds are added per track: 10 of kept and 1 of gone on others, 4 of gone on me. The
    // first-seen time is the earlier of 5 and 2.
    EXPECT_EQ(e.speech, (std::map<Track, double>{{Track::me, 4.0}, {Track::others, 11.0}}));
    EXPECT_EQ(e.tracks, (std::set<Track>{Track::me, Track::others}));
    EXPECT_EQ(e.firstSeen, 2.0);
    // Weights 10 and 4: the voice is the weighted mean of both directions.
    EXPECT_DOUBLE_EQ(e.weight, 14.0);
    // The summed voice is 10 along axis 0 and 4 along axis 1, of length sqrt(100 + 16), which
    // gives a cosine of about 0.928 to axis 0. The extra second from addSpeech counts as speech
    // but not as weight, hence 14 and not 15.
    EXPECT_NEAR(SpeakerMath::cosine(*e.centroid(), axis(0)), 10 / std::sqrt(116.0), 1e-6);
    EXPECT_EQ(registry.resolve(gone), kept);
}

TEST(SpeakerRegistry, MergeOfVoicesOfDifferentModelsKeepsTheTargetVoice) {
    SpeakerRegistry registry;
    const auto kept = addVisible(registry, axis(0), Track::others, 10);
    const auto gone = addVisible(registry, axis(0, 8), Track::others, 3);
    registry.merge(gone, kept);
    const auto entries = registry.entries();
    ASSERT_EQ(entries.size(), 1u);
    // Vectors of different lengths cannot be added, so weight and sum stay those of kept. Only the
    // voice is left behind; the speech still moves, 10 + 3 = 13.
    EXPECT_EQ(entries[0].weight, 10.0);
    EXPECT_EQ(entries[0].sum.size(), dimensions);
    EXPECT_EQ(entries[0].speech.at(Track::others), 13.0);
}

TEST(SpeakerRegistry, AnEmbeddingOfAnotherSizeRestartsTheVoice) {
    // With a voiceprint of 192 values, new entries start with a sum of 192
    // zeros; a 256-value voice replaces it instead of being mixed in.
    std::vector<float> print(192, 0.0f);
    print[0] = 1;
    SpeakerRegistry registry({}, Voiceprint::make(print, "m", 1, 10, 1));
    const auto id = addVisible(registry, axis(3, 256), Track::others, 7.5);
    const auto e = entry(registry, id);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->sum.size(), 256u);
    EXPECT_DOUBLE_EQ(e->weight, 7.5);
    EXPECT_EQ(registry.centroid(id), axis(3, 256));
}
