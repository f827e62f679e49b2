/*
 * Pins down two steps that follow a decision about which voices are the user. speakerRoster sorts
 * the identities by id and rewrites their user marks from the decision, and MeState reports
 * whether a new pair of speakers and decision differs from the last one recorded. MeState carries
 * its history from call to call, so the order of the record calls in its test matters.
 */
#include "OrvoPipeline/SpeakerRoster.h"

#include <gtest/gtest.h>

using namespace OrvoPipeline;
using OrvoDomain::MeEvidence;
using OrvoDomain::SpeakerIdentity;
using OrvoDomain::Track;

namespace {

// Evidence is filled in only together with the flag, so a speaker who starts as the user has an
// old value that the roster has to replace or clear.
SpeakerIdentity identity(std::int64_t id, bool isMe = false) {
    return SpeakerIdentity{id,
                           isMe,
                           isMe ? std::optional(MeEvidence::nearField(1)) : std::nullopt,
                           {{Track::me, 1}},
                           0,
                           false,
                           std::nullopt};
}

std::vector<std::int64_t> ids(const std::vector<SpeakerIdentity>& roster) {
    std::vector<std::int64_t> out;
    for (const auto& s : roster) out.push_back(s.id);
    return out;
}

}  // namespace

TEST(SpeakerRoster, OrdersByIdAndMarksOnlyTheDecidedVoices) {
    // The decision names id 9 and also lists id 2, so both are expected to carry the mark and the
    // same evidence.
    const MeResolver::Decision decision{9, MeEvidence::voiceprint(0.7), {2}};
    const auto roster = speakerRoster({identity(5, true), identity(2), identity(9)}, decision);
    EXPECT_EQ(ids(roster), (std::vector<std::int64_t>{2, 5, 9}));
    EXPECT_TRUE(roster[0].isMe);
    EXPECT_EQ(roster[0].meEvidence, MeEvidence::voiceprint(0.7));
    EXPECT_FALSE(roster[1].isMe);  // was the user before; the decision says otherwise
    EXPECT_EQ(roster[1].meEvidence, std::nullopt);
    EXPECT_TRUE(roster[2].isMe);
    EXPECT_EQ(roster[2].meEvidence, MeEvidence::voiceprint(0.7));

    // Without a decision the marks are cleared rather than kept from the input.
    const auto none = speakerRoster({identity(3, true), identity(1)}, std::nullopt);
    EXPECT_EQ(ids(none), (std::vector<std::int64_t>{1, 3}));
    for (const auto& s : none) {
        EXPECT_FALSE(s.isMe);
        EXPECT_EQ(s.meEvidence, std::nullopt);
    }
}

TEST(MeState, PublishesOnlyChangesAndCountsNewUsers) {
    MeState state;
    const std::vector<SpeakerIdentity> speakers{identity(1), identity(2)};
    EXPECT_TRUE(state.record(speakers, std::nullopt));  // the first always publishes
    EXPECT_FALSE(state.record(speakers, std::nullopt));

    const MeResolver::Decision one{1, MeEvidence::nearField(31), {}};
    EXPECT_TRUE(state.record(speakers, one));
    EXPECT_EQ(state.changes(), 0);  // the first decision is no change
    EXPECT_FALSE(state.record(speakers, one));

    // Only the extra id list differs here, which is enough to publish but not to count as a change
    // of user.
    const MeResolver::Decision absorbing{1, MeEvidence::nearField(31), {2}};
    EXPECT_TRUE(state.record(speakers, absorbing));
    EXPECT_EQ(state.changes(), 0);  // same id

    const MeResolver::Decision other{2, MeEvidence::nearField(31), {}};
    EXPECT_TRUE(state.record(speakers, other));
    EXPECT_EQ(state.changes(), 1);
    // Losing the decision counts as a change as well, so the counter goes from 1 to 2.
    EXPECT_TRUE(state.record(speakers, std::nullopt));
    EXPECT_EQ(state.changes(), 2);
    // A third speaker alone makes the state worth publishing; the decision is still absent, so the
    // counter stays.
    EXPECT_TRUE(state.record({identity(1), identity(2), identity(3)}, std::nullopt));
    EXPECT_EQ(state.changes(), 2);
}
