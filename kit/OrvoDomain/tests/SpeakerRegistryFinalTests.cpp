// Tying final-pass speakers to registry ids, and the speech figures.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "RegistryScenario.h"

#include <gtest/gtest.h>

using namespace OrvoDomain;
using namespace RegistryScenario;

using Links = std::map<std::int64_t, std::int64_t>;
using Final = SpeakerRegistry::FinalSpeaker;

namespace {

// The values the unified track diarizer passes.
Links link(SpeakerRegistry& registry, const std::vector<Final>& speakers,
           Track track = Track::others) {
    // The cases below straddle these limits. An overlap must reach 0.2 of the slot's speech, a
    // cosine under 0.15 vetoes it, and a link by voice alone succeeds at 0.65 but not at 0.55,
    // around the 0.6 limit.
    return registry.linkFinal(speakers, track, 0.6, 0.2, 0.15, 0.6);
}

}  // namespace

TEST(SpeakerRegistryFinal, NoSpeakersChangeNothing) {
    SpeakerRegistry registry;
    addVisible(registry, axis(0), Track::others, 10);
    const auto before = registry.entries().size();
    EXPECT_TRUE(link(registry, {}).empty());
    EXPECT_EQ(registry.entries().size(), before);
}

TEST(SpeakerRegistryFinal, OverlapPairsNeedAShareOfTheSlotsSpeech) {
    struct Case {
        double speech, overlap;
        bool linked;
    };
    const Case cases[] = {
        {10, 1.9, false},
        {10, 2.0, true},
        {0, 0.00021, true},  // no speech: 0.2 x 0.001 s suffices
        {0, 0.00019, false},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto three = addVisible(registry, axis(0), Track::others, 10);
        // No voice on the slot, so only the overlap can link it.
        const auto links =
            link(registry, {Final{7, std::nullopt, c.speech, 1.0, {{three, c.overlap}}}});
        // A slot that fails to link still appears in the result under another id, so at(7) is
        // valid in both outcomes and the comparison with the old id decides.
        EXPECT_EQ(links.at(7) == three, c.linked) << c.speech << " " << c.overlap;
    }
}

// The overlap is 8 s of 10 s, far above the required share, so the voices alone decide. A veto
// needs a voice on both sides: a slot without one, or an entry whose vector is all zeros, keeps
// its overlap link even where the cosine would be 0.
TEST(SpeakerRegistryFinal, ClearlyDifferentVoicesVetoAnOverlap) {
    struct Case {
        std::optional<std::vector<float>> slotVoice;
        bool entryHasVoice;
        bool linked;
    };
    const Case cases[] = {
        {towards(0, 0.149, 1), true, false},
        {towards(0, 0.151, 1), true, true},
        {std::nullopt, true, true},
        {towards(0, 0.0, 1), false, true},
    };
    for (const auto& c : cases) {
        SpeakerRegistry registry;
        const auto id =
            addVisible(registry, c.entryHasVoice ? axis(0) : std::vector<float>(dimensions, 0.0f),
                       Track::others, 10);
        const auto links = link(registry, {Final{1, c.slotVoice, 10, 0, {{id, 8}}}});
        EXPECT_EQ(links.at(1) == id, c.linked);
    }
}

TEST(SpeakerRegistryFinal, EachIdGoesToTheSlotOverlappingItMost) {
    SpeakerRegistry registry;
    const auto three = addVisible(registry, axis(0), Track::others, 10);
    // Slot 2 overlaps 3 more; slot 1 then gets 3 too only through the
    // shared-voice step, which needs its voice like entry 3's and slot 2's.
    struct Case {
        double overlap1, speech1, overlap2;
        std::vector<float> voice1;
        Links expected;
    };
    // In the first row slot 2 wins the id with 6 s against 4 s. Slot 1 may share it because 4 of 8
    // s is exactly half, its cosine to the entry is 0.9, and its cosine to slot 2 is about 0.9 x
    // 0.95 = 0.855. With 8.1 s of speech the share falls to 0.494 and slot 1 gets a new id. In the
    // tie slot 2 has 3 of 10 s, too little to share.
    const Case cases[] = {
        {4, 8, 6, towards(0, 0.9, 1), {{1, three}, {2, three}}},
        {4, 8, 6, towards(0, 0.5, 1), {{1, three + 1}, {2, three}}},    // voice too unlike
        {4, 8.1, 6, towards(0, 0.9, 1), {{1, three + 1}, {2, three}}},  // under half its speech
        {3, 8, 3, towards(0, 0.5, 1), {{1, three}, {2, three + 1}}},    // tie: smaller slot
    };
    for (const auto& c : cases) {
        // A new registry per row keeps earlier links from leaking in. The table's ids come from
        // the outer registry, so this relies on the first visible entry getting the same id in
        // both.
        SpeakerRegistry fresh;
        addVisible(fresh, axis(0), Track::others, 10);
        const auto links =
            link(fresh, {Final{1, c.voice1, c.speech1, 0, {{three, c.overlap1}}},
                         Final{2, towards(0, 0.95, 2), 10, 0, {{three, c.overlap2}}}});
        EXPECT_EQ(links, c.expected) << c.overlap1 << " " << c.speech1 << " " << c.overlap2;
    }
    // Sharing also needs the voice of the slot that holds the id to agree.
    const auto links = link(registry, {Final{1, towards(0, 0.9, 1), 8, 0, {{three, 4}}},
                                       Final{2, towards(0, 0.62, 2), 10, 0, {{three, 6}}}});
    EXPECT_EQ(links, (Links{{1, three + 1}, {2, three}}));
}

TEST(SpeakerRegistryFinal, EnrolledUserClaimsEverySlotWithItsVoice) {
    const auto print = Voiceprint::make(axis(0), "m", 1, 20, 0.9);
    SpeakerRegistry registry({}, print);
    // The voiceprint only marks an entry once a matching voice is assigned, so this call sets up
    // the marked entry that the slots are then linked to.
    const auto me = registry.assign({candidate(0, axis(0), 3)}, Track::me, 0).at(0);
    const auto other = addVisible(registry, axis(1), Track::me, 30);
    ASSERT_EQ(registry.enrolledMe()->id, me);
    // Slot 2 goes to the user although all 5 s of it overlap the other entry and 0.55 is below the
    // 0.6 used for ordinary voice links. Two slots may therefore share the user's id without any
    // overlap.
    const auto links = link(
        registry,
        {Final{1, towards(0, 0.7, 2), 5, 0, {}}, Final{2, towards(0, 0.55, 3), 5, 0, {{other, 5}}},
         Final{3, towards(1, 0.9, 4), 5, 0, {}}},
        Track::me);
    EXPECT_EQ(links, (Links{{1, me}, {2, me}, {3, other}}));
    // The mark stays: no slot beats the entry's own similarity (1.0).
    EXPECT_EQ(registry.enrolledMe()->id, me);
}

TEST(SpeakerRegistryFinal, UserMarkMovesToTheBestMatchingSlot) {
    const auto print = Voiceprint::make(axis(0), "m", 1, 20, 0.9);
    SpeakerRegistry registry({}, print);
    // This voice lies on another axis than the voiceprint, so no entry is marked before the link.
    // Slot 1 can still keep its overlap with it, since a vector 0.6 along axis 0 has 0.8 along
    // axis 1, well clear of the veto.
    const auto a = addVisible(registry, axis(1), Track::me, 30);
    ASSERT_EQ(registry.enrolledMe(), std::nullopt);
    // Slots 1, 2 and 4 match the voiceprint by 0.6, 0.8 and 0.8; slot 1
    // overlaps a. The mark moves only to a strictly better match, so slot 2,
    // earlier in the list, keeps it against slot 4.
    const auto links =
        link(registry,
             {Final{1, towards(0, 0.6, 1), 5, 0, {{a, 5}}}, Final{2, towards(0, 0.8, 2), 5, 3, {}},
              Final{3, towards(0, 0.4, 3), 5, 1, {}}, Final{4, towards(0, 0.8, 4), 5, 0.5, {}}},
             Track::me);
    EXPECT_EQ(links.at(1), a);
    const auto enrolled = registry.enrolledMe();
    ASSERT_TRUE(enrolled.has_value());
    EXPECT_EQ(enrolled->id, links.at(2));
    EXPECT_NEAR(enrolled->similarity, 0.8, 1e-6);
    int marked = 0;
    // Counts marked entries, because moving the mark must also clear it from any entry that held
    // it before.
    for (const auto& e : registry.entries()) marked += e.enrolledSimilarity.has_value();
    EXPECT_EQ(marked, 1);
}

TEST(SpeakerRegistryFinal, VoiceAloneLinksOnlyToEntriesOfThisTrack) {
    SpeakerRegistry registry;
    const auto mine = addVisible(registry, axis(0), Track::me, 30);
    const auto theirs = addVisible(registry, axis(1), Track::others, 30);
    const auto links =
        link(registry,
             {Final{1, towards(0, 0.65, 2), 5, 0, {}}, Final{2, towards(1, 0.95, 3), 5, 0, {}},
              Final{3, towards(0, 0.55, 4), 5, 0, {}}},
             Track::me);
    EXPECT_EQ(links.at(1), mine);
    EXPECT_NE(links.at(2), theirs);  // only heard on the other track: a new entry
    EXPECT_NE(links.at(3), mine);    // below the link threshold
    // Two entries existed and slots 2 and 3 each found one, which makes four.
    EXPECT_EQ(registry.entries().size(), 4u);
}

// The order of the list does not matter. Slots 1 and 2 both start at 3.5, so the smaller slot
// number goes first and they get ids 1 and 2; slot 4, listed first but starting at 12.0, gets id
// 3.
TEST(SpeakerRegistryFinal, NewSpeakersAreNumberedInOrderOfFirstAppearance) {
    SpeakerRegistry registry;
    const auto links =
        link(registry, {Final{4, axis(0), 0.4, 12.0, {}}, Final{2, axis(1), 7.5, 3.5, {}},
                        Final{1, std::nullopt, 2, 3.5, {}}});
    EXPECT_EQ(links, (Links{{1, 1}, {2, 2}, {4, 3}}));
    const auto entries = registry.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].weight, 0);    // slot 1 had no voice
    EXPECT_EQ(entries[1].weight, 7.5);  // slot 2
    EXPECT_EQ(entries[2].weight, 1.0);  // slot 4: 0.4 s still weighs 1
    EXPECT_EQ(entries[2].firstSeen, 12.0);
    EXPECT_EQ(entries[2].tracks, std::set<Track>{Track::others});
    EXPECT_FALSE(entries[2].pending);
    EXPECT_TRUE(entries[2].speech.empty());  // speech is the caller's to set
}

TEST(SpeakerRegistryFinal, SpeechIsReplacedOrAddedPerTrack) {
    SpeakerRegistry registry;
    const auto seven = addVisible(registry, axis(0), Track::others, 0, 12.0);
    const auto eight = addVisible(registry, axis(1), Track::others, 0, 20.0);
    // Adding accumulates per track, so the two calls for others give 2 + 2 = 4 s, apart from the 1
    // s on me. The time 30.0 is later than the stored 12.0 and leaves it unchanged.
    registry.addSpeech({{seven, 2.0}, {99, 5.0}}, Track::others, {{seven, 30.0}, {eight, 1.0}});
    registry.addSpeech({{seven, 2.0}}, Track::others, {});
    registry.addSpeech({{seven, 1.0}}, Track::me, {});
    auto e = entry(registry, seven);
    EXPECT_EQ(e->speech, (std::map<Track, double>{{Track::me, 1.0}, {Track::others, 4.0}}));
    EXPECT_EQ(e->firstSeen, 12.0);
    EXPECT_EQ(entry(registry, eight)->firstSeen, 20.0);  // ids only in firstSeen are ignored

    // Setting replaces the whole track's figures: entry seven is missing from the speech map, so
    // it loses its 4 s on others but keeps its second on me. Entry eight's first-seen time moves
    // back from 20.0 to 15.0.
    registry.setSpeech({{eight, 6.0}}, Track::others, {{eight, 15.0}, {seven, 13.0}});
    e = entry(registry, seven);
    EXPECT_EQ(e->speech, (std::map<Track, double>{{Track::me, 1.0}}));
    EXPECT_EQ(e->firstSeen, 12.0);
    EXPECT_EQ(entry(registry, eight)->speech, (std::map<Track, double>{{Track::others, 6.0}}));
    EXPECT_EQ(entry(registry, eight)->firstSeen, 15.0);

    // An empty map clears this track's speech for the entries and leaves the other track alone.
    registry.setSpeech({}, Track::others, {});
    EXPECT_TRUE(entry(registry, eight)->speech.empty());
    EXPECT_EQ(entry(registry, seven)->speech.at(Track::me), 1.0);
}

TEST(SpeakerRegistryFinal, CentroidIsReadByExactId) {
    SpeakerRegistry registry;
    const auto pending = addPending(registry, towards(0, 0.6, 1), Track::others, 0);
    EXPECT_NEAR(SpeakerMath::cosine(*registry.centroid(pending), towards(0, 0.6, 1)), 1, 1e-6);
    registry.addSpeech({{pending, 4}}, Track::others, {});
    // Four seconds of speech are enough for promotion, which gives the voice a new id. The old id
    // then has no centroid of its own, so a holder must go through resolve first.
    registry.resolvePending(Track::others, 1, false, {});
    EXPECT_EQ(registry.centroid(pending), std::nullopt);
    EXPECT_TRUE(registry.centroid(registry.resolve(pending)).has_value());
}
