/*
 * Exercises the step that decides which speaker is the user and carries the decision into the
 * transcript and the roster. A resolve() call weighs the registry's speech times, the microphone
 * levels held by the attribution and the noise floor, then updates the user ids, returns the lines
 * whose label changed and hands a new roster to the callback. The fixture supplies all of these as
 * shared objects, and tests change them between calls to make the decision appear, vanish or flip.
 */
#include "OrvoPipeline/MeResolution.h"

#include "Eventually.h"
#include "SpeakerScenario.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace OrvoPipeline;
using namespace speaker_scenario;
using OrvoDomain::MeEvidence;
using OrvoDomain::SpeakerIdentity;

namespace {

// Speaker 1 is the user (10 s on the microphone, 32 dB above a -70 dB floor);
// speaker 2 is loud but brief, so it is absorbed; speaker 3 is a call voice.
struct MeResolutionTest : ::testing::Test {
    SpeakerRegistry registry;
    SpeakerAttribution attribution{{}, {Track::me, Track::others}, true};
    NoiseFloor floor{0.1};
    MeState meState;
    std::vector<std::vector<SpeakerIdentity>> rosters;

    void SetUp() override {
        // Ids follow the order of adding, so the tracks listed here belong to speakers 1, 2 and 3.
        addSpeakers(registry, {Track::me, Track::me, Track::others});
        registry.setSpeech({{1, 10.0}, {2, 1.0}}, Track::me, {});
        registry.setSpeech({{3, 20.0}}, Track::others, {});
        fillFloor(floor, -70);
        // The level of -38 dB over the floor of -70 dB gives the 32 dB expected later as
        // near-field evidence.
        attribution.add(line("H0001", Track::me, 0, 5), SpeakerAttribution::MicFeatures{-38, 20});
        attribution.add(line("H0002", Track::me, 5, 6), SpeakerAttribution::MicFeatures{-36, 20});
        attribution.add(line("H0003", Track::others, 6, 9), std::nullopt);
        attribution.update(snapshot({span(0, 5, 1), span(5, 6, 2)}), Track::me);
        attribution.update(snapshot({span(6, 9, 3)}), Track::others);
    }

    // With both arguments at their defaults the resolution is active; leaving out either the
    // configuration or the registry makes resolve() do nothing.
    MeResolution resolution(std::optional<MeResolver::Config> me = MeResolver::Config{},
                            bool withRegistry = true) {
        return MeResolution(
            me, withRegistry ? &registry : nullptr, attribution, floor, meState,
            [this](const std::vector<SpeakerIdentity>& roster) { rosters.push_back(roster); });
    }
};

std::vector<std::pair<std::string, SpeakerLabel>> labels(const std::vector<TranscriptLine>& lines) {
    std::vector<std::pair<std::string, SpeakerLabel>> out;
    for (const auto& l : lines) out.emplace_back(l.id, l.speaker);
    return out;
}

}  // namespace

TEST_F(MeResolutionTest, OutsideUnifiedModeTouchesNothing) {
    // A user id set beforehand, and one the evidence would not choose, shows that an inactive
    // resolution does not even clear it.
    attribution.setMe({3});
    for (auto [me, withRegistry] : {std::pair{std::optional<MeResolver::Config>{}, true},
                                    std::pair{std::optional(MeResolver::Config{}), false}}) {
        auto hybrid = resolution(me, withRegistry);
        EXPECT_TRUE(hybrid.resolve().empty());
    }
    EXPECT_EQ(attribution.meIDs(), (std::set<std::int64_t>{3}));
    EXPECT_TRUE(rosters.empty());
    EXPECT_EQ(meState.decision(), std::nullopt);
}

TEST_F(MeResolutionTest, MarksTheUserAndAbsorbedVoicesThenRevertsWhenTheDecisionGoes) {
    auto me = resolution();
    const auto changed = me.resolve();
    // H0003 is missing because its label did not change; only changed lines are returned.
    EXPECT_EQ(labels(changed), (std::vector<std::pair<std::string, SpeakerLabel>>{
                                   {"H0001", SpeakerLabel::me()}, {"H0002", SpeakerLabel::me()}}));
    // The absorbed voice is labelled as the user but keeps its own speaker id, which is what lets
    // the label go back to speaker 2 later.
    EXPECT_EQ(changed[1].speakerId, 2);
    EXPECT_EQ(attribution.meIDs(), (std::set<std::int64_t>{1, 2}));
    ASSERT_EQ(rosters.size(), 1u);
    ASSERT_EQ(rosters[0].size(), 3u);
    for (std::size_t i : {0, 1}) {
        // Speaker 2 gets the user's evidence of 32 dB, not the 34 dB its own level of -36 would
        // give.
        EXPECT_TRUE(rosters[0][i].isMe);
        EXPECT_EQ(rosters[0][i].meEvidence, MeEvidence::nearField(32));
    }
    EXPECT_FALSE(rosters[0][2].isMe);

    // Nothing new: no lines, no roster.
    EXPECT_TRUE(me.resolve().empty());
    EXPECT_EQ(rosters.size(), 1u);

    // A rival as loud as the user with as much speech: nobody can be told
    // to be the user any more.
    addSpeaker(registry, Track::me, axis(4));
    registry.setSpeech({{1, 10.0}, {2, 1.0}, {4, 10.0}}, Track::me, {});
    attribution.add(line("H0004", Track::me, 10, 15), SpeakerAttribution::MicFeatures{-39, 20});
    attribution.update(snapshot({span(0, 5, 1), span(5, 6, 2), span(10, 15, 4)}), Track::me);
    // H0004 is not among the changes, since it was never labelled as the user.
    EXPECT_EQ(labels(me.resolve()),
              (std::vector<std::pair<std::string, SpeakerLabel>>{
                  {"H0001", SpeakerLabel::speaker(1)}, {"H0002", SpeakerLabel::speaker(2)}}));
    EXPECT_TRUE(attribution.meIDs().empty());
    ASSERT_EQ(rosters.size(), 2u);
    EXPECT_TRUE(meIDsOf(rosters[1]).empty());
    for (const auto& s : rosters[1]) EXPECT_EQ(s.meEvidence, std::nullopt);
    // Gaining the first decision and then losing it counts as one change, not two.
    EXPECT_EQ(meState.changes(), 1);
}

TEST_F(MeResolutionTest, TheUserEnrolledByVoiceprintNeedsNoFloor) {
    const auto vector = axis(5);
    // The voiceprint and the speaker added below use the same vector, so they are sure to match.
    SpeakerRegistry enrolled({}, OrvoDomain::Voiceprint::make(vector, "model", 1, 30, 0.9));
    // The final linking marks the voice that matches the voiceprint.
    addSpeaker(enrolled, Track::me, axis(5));
    // Without any audio this floor has no value, so evidence based on the level above it cannot be
    // formed and the voiceprint has to suffice.
    NoiseFloor empty{0.1};
    MeResolution me(MeResolver::Config{}, &enrolled, attribution, empty, meState,
                    [this](const auto& roster) { rosters.push_back(roster); });
    me.resolve();
    ASSERT_EQ(rosters.size(), 1u);
    ASSERT_EQ(rosters[0].size(), 1u);
    EXPECT_TRUE(rosters[0][0].isMe);
    EXPECT_EQ(rosters[0][0].meEvidence->kind, MeEvidence::Kind::voiceprint);
    EXPECT_EQ(attribution.meIDs(), (std::set<std::int64_t>{1}));
}

// The evidence flips between two decisions while three threads resolve: every
// roster handed out must agree with the user ids the attribution holds at that
// moment, and the last roster with the final state.
TEST_F(MeResolutionTest, ConcurrentCallsNeverLetAnOlderDecisionWin) {
    addSpeaker(registry, Track::me, axis(4));
    attribution.add(line("H0004", Track::me, 10, 15), SpeakerAttribution::MicFeatures{-39, 20});
    attribution.update(snapshot({span(0, 5, 1), span(5, 6, 2), span(10, 15, 4)}), Track::me);

    std::mutex mutex;
    std::vector<std::set<std::int64_t>> published;
    std::atomic<int> disagreements{0};
    MeResolution me(MeResolver::Config{}, &registry, attribution, floor, meState,
                    [&](const std::vector<SpeakerIdentity>& roster) {
                        // The check runs inside the callback because agreement is required at the
                        // moment of publishing. It holds only if updating the attribution and
                        // handing out the roster cannot be interleaved with another resolve().
                        if (meIDsOf(roster) != attribution.meIDs()) ++disagreements;
                        std::lock_guard lock(mutex);
                        published.push_back(meIDsOf(roster));
                    });

    std::atomic<bool> stop{false};
    auto flipper = std::async(std::launch::async, [&] {
        // Speaker 4 with 10 s is a rival (no decision); with 1 s it is
        // absorbed into the user.
        for (int i = 0; i < 2000 && !stop; ++i) {
            // Odd rounds give speaker 4 as much speech as the user and remove the decision; even
            // rounds give it 1 s and restore it.
            registry.setSpeech({{1, 10.0}, {2, 1.0}, {4, i % 2 ? 10.0 : 1.0}}, Track::me, {});
        }
    });
    std::vector<std::future<void>> callers;
    for (int t = 0; t < 3; ++t) {
        callers.push_back(std::async(std::launch::async, [&] {
            for (int i = 0; i < 300; ++i) me.resolve();
        }));
    }
    // The flipper is stopped only after all callers are done, so the evidence can keep changing
    // while they resolve.
    for (auto& caller : callers) ASSERT_TRUE(orvo_test::ready(caller));
    stop = true;
    ASSERT_TRUE(orvo_test::ready(flipper));
    // No other thread is running now, so this call settles the decision on the last evidence
    // written. Which of the two states that is depends on timing.
    me.resolve();

    EXPECT_EQ(disagreements.load(), 0);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(published.empty());
    // The last roster is compared with the attribution, not with fixed ids, because either outcome
    // is valid. If the final call changed nothing, the roster published before it must still
    // agree.
    EXPECT_EQ(published.back(), attribution.meIDs());
}
