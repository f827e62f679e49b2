/*
 * Exercises mergeSplits, which joins diarization slots whose voice centroids reach a cosine
 * threshold and returns the relabelled snapshot with the remaining centroids. Hand-made snapshots
 * give each slot its seconds of speech, which decide the survivor of a merge, and short vectors
 * give cosines that can be worked out by hand. Labels are read back in span order through slotsOf.
 */
#include "OrvoPipeline/FinalPassMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OrvoPipeline;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using Centroids = std::map<std::int64_t, std::vector<float>>;

namespace {

// One span per entry: {slot, seconds}, laid end to end.
DiarizationSnapshot backToBackSnapshot(const std::vector<std::pair<std::int64_t, double>>& slots) {
    DiarizationSnapshot out;
    double t = 0;
    // A slot may be listed twice, as in {3, 1}, {2, 2}, {5, 10}, {3, 1}; the set makes that three
    // speakers, not four.
    std::set<std::int64_t> distinct;
    for (const auto& [slot, seconds] : slots) {
        out.spans.push_back(DiarizedSpan{{t, t + seconds}, slot});
        distinct.insert(slot);
        t += seconds;
    }
    out.numSpeakers = static_cast<std::int64_t>(distinct.size());
    out.confirmedUntil = std::numeric_limits<double>::infinity();
    return out;
}

std::vector<std::int64_t> slotsOf(const DiarizationSnapshot& s) {
    std::vector<std::int64_t> out;
    for (const auto& span : s.spans) out.push_back(span.slot);
    return out;
}

const std::vector<float> e1 = {1, 0, 0};
const std::vector<float> e2 = {0, 1, 0};
const std::vector<float> e3 = {0, 0, 1};

}  // namespace

// The seconds must add up on a merge: if slot 1 still counted as 5 s after the first one, the 8 s
// of slot 3 would win and every label would be 3.
TEST(FinalPassMerge, ChainOfMergesKeepsTheSlotWithMoreSpeech) {
    // cos(1,2) = 0.95, cos(1,3) = cos(2,3) = 0.9; 5 s, 4 s and 8 s.
    const std::vector<float> u2 = {0.95f, 0.31225f, 0};
    const std::vector<float> u3 = {0.9f, 0.14412f, 0.41137f};
    const auto input = backToBackSnapshot({{1, 5}, {2, 4}, {3, 8}});
    const auto [merged, centroids] = mergeSplits(input, {{1, e1}, {2, u2}, {3, u3}}, 0.6);
    // 2 joins 1 (5 s > 4 s, now 9 s), then 3 joins 1 (9 s > 8 s).
    EXPECT_EQ(slotsOf(merged), (std::vector<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(merged.numSpeakers, 1);
    EXPECT_EQ(merged.confirmedUntil, input.confirmedUntil);
    ASSERT_EQ(centroids.size(), 1u);
    // A mix of vectors pointing different ways is shorter than 1, so this length holds only if the
    // mix is normalized again.
    const auto& c = centroids.at(1);
    EXPECT_NEAR(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), 1.0, 1e-6);
}

TEST(FinalPassMerge, ThresholdIsInclusive) {
    // Identical unit vectors have a cosine of exactly 1, orthogonal ones 0.
    EXPECT_EQ(
        slotsOf(
            mergeSplits(backToBackSnapshot({{1, 1}, {2, 1}}), {{1, e1}, {2, e1}}, 1.0).snapshot),
        (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(
        slotsOf(
            mergeSplits(backToBackSnapshot({{1, 1}, {2, 1}}), {{1, e1}, {2, e2}}, 0.0).snapshot),
        (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(
        slotsOf(
            mergeSplits(backToBackSnapshot({{1, 1}, {2, 1}}), {{1, e1}, {2, e2}}, 1e-9).snapshot),
        (std::vector<std::int64_t>{1, 2}));
}

// The middle vector has a cosine of 0.707 with both neighbours, so the margins tie. Mixing its
// unit form equally with e1 gives about (0.92, 0.38, 0), whose cosine with e2 is 0.38, below 0.6.
TEST(FinalPassMerge, EqualMarginsMergeThePairMetFirst) {
    // Slot 2 sits exactly between 1 and 3; after (1,2) merges, the joined
    // voice no longer reaches 3. Had (2,3) gone first, 1 would stay apart.
    const std::vector<float> between = {1, 1, 0};
    const auto result = mergeSplits(backToBackSnapshot({{1, 1}, {2, 1}, {3, 1}}),
                                    {{1, e1}, {2, between}, {3, e2}}, 0.6);
    EXPECT_EQ(slotsOf(result.snapshot), (std::vector<std::int64_t>{1, 1, 3}));
    EXPECT_EQ(result.snapshot.numSpeakers, 2);
}

// Slot 7 comes first in the snapshot, so keeping 4 shows that the number breaks the tie, not the
// span order.
TEST(FinalPassMerge, EqualSpeechKeepsTheSmallerSlot) {
    const auto result = mergeSplits(backToBackSnapshot({{7, 2}, {4, 2}}), {{4, e1}, {7, e1}}, 0.6);
    EXPECT_EQ(slotsOf(result.snapshot), (std::vector<std::int64_t>{4, 4}));
    EXPECT_EQ(result.centroids, (Centroids{{4, e1}}));
}

// A threshold of -1 admits any pair with a real cosine, so slots 2, 3 and 4 stay apart only
// because their centroids cannot be compared. Slot 5 does join 1, which changes no span but drops
// the zero and NaN centroids from the result.
TEST(FinalPassMerge, UnusableCentroidsNeverMergeAndSpanlessCentroidsWeighLittle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2 has no centroid, 3 an all-zero one, 4 a NaN; 5 has a centroid and
    // no spans, identical to 1.
    const auto result = mergeSplits(backToBackSnapshot({{1, 3}, {2, 3}, {3, 3}, {4, 3}}),
                                    {{1, e1}, {3, {0, 0, 0}}, {4, {nan, 1, 0}}, {5, e1}}, -1.0);
    EXPECT_EQ(slotsOf(result.snapshot), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(result.snapshot.numSpeakers, 4);
    EXPECT_EQ(result.centroids, (Centroids{{1, e1}}));

    // The spanless slot's weight is 0.001: it barely moves the survivor.
    const std::vector<float> tilted = {0, 1, 0};
    const auto weighed = mergeSplits(backToBackSnapshot({{1, 1}}), {{1, e1}, {5, tilted}}, -1.0);
    const auto& c = weighed.centroids.at(1);
    EXPECT_NEAR(c[0], 1.0, 1e-6);
    EXPECT_NEAR(c[1], 0.001, 1e-6);
}

// Slot 3 has a span at each end, and both labels must go from 3 through 2 to 5. The cosines set
// the order: 0.99 for (2,3) against 0.8 for (2,5) and about 0.71 for (3,5).
TEST(FinalPassMerge, AbsorbedSlotsFollowTheirSurvivorThroughLaterMerges) {
    // 3 (1 s) joins 2 (2 s) first; then 2 (now 3 s) joins 5 (10 s).
    const std::vector<float> u3 = {0.99f, 0.141f, 0};
    const std::vector<float> u5 = {0.8f, -0.6f, 0};
    const auto result = mergeSplits(backToBackSnapshot({{3, 1}, {2, 2}, {5, 10}, {3, 1}}),
                                    {{2, e1}, {3, u3}, {5, u5}}, 0.6);
    EXPECT_EQ(slotsOf(result.snapshot), (std::vector<std::int64_t>{5, 5, 5, 5}));
    EXPECT_EQ(result.centroids.size(), 1u);
    EXPECT_EQ(result.centroids.count(5), 1u);
}

TEST(FinalPassMerge, PairFunctionCanOnlyLowerTheThreshold) {
    // A unit vector whose cosine with e1 is 0.55, between the limits of 0.5 and 0.6 used below.
    const std::vector<float> near = {0.55f, std::sqrt(1 - 0.55f * 0.55f), 0};
    const auto input = backToBackSnapshot({{1, 2}, {2, 3}});
    const Centroids same = {{1, e1}, {2, e1}};
    // Above 1 and no function: nothing can merge, even identical voices.
    EXPECT_EQ(mergeSplits(input, same, 1.5).snapshot, input);

    std::vector<std::pair<double, double>> asked;
    const auto half = [&](double a, double b) {
        asked.emplace_back(a, b);
        return 0.5;
    };
    EXPECT_EQ(slotsOf(mergeSplits(input, {{1, e1}, {2, near}}, 1.5, half).snapshot),
              (std::vector<std::int64_t>{2, 2}));
    ASSERT_FALSE(asked.empty());
    // The function receives the seconds of speech of the two slots, not their numbers or their
    // cosine.
    EXPECT_EQ(asked.front(), std::make_pair(2.0, 3.0));
    // A function above the threshold does not raise it.
    EXPECT_EQ(mergeSplits(input, {{1, e1}, {2, near}}, 0.5, [](double, double) { return 0.9; })
                  .snapshot.numSpeakers,
              1);
    EXPECT_EQ(
        mergeSplits(input, {{1, e1}, {2, near}}, 0.6, [](double, double) { return 0.9; }).snapshot,
        input);
}

TEST(FinalPassMerge, WithoutAMergeTheInputComesBackExactly) {
    const float inf = std::numeric_limits<float>::infinity();
    const auto input = backToBackSnapshot({{1, 2}, {2, 2}});
    // Normalizing or filtering would alter these lengths of 3 and 4, the infinity or the empty
    // vector, so equality below shows that neither happened.
    const Centroids raw = {{1, {3, 0, 0}}, {2, {0, 4, 0}}, {3, {inf, 0, 0}}, {4, {}}};
    const auto result = mergeSplits(input, raw, 0.6);
    EXPECT_EQ(result.snapshot, input);
    EXPECT_EQ(result.centroids, raw);

    // After any merge the centroids are unit vectors of the survivors only.
    Centroids mergeable = raw;
    mergeable[5] = {0, 0, 5};
    mergeable[6] = {0, 0, 6};
    const auto merged =
        mergeSplits(backToBackSnapshot({{1, 2}, {2, 2}, {5, 1}, {6, 2}}), mergeable, 0.6);
    // Slot 6 absorbs 5 with 2 s against 1 s. Slots 1 and 2 are scaled to length 1 although they
    // took no part in the merge.
    EXPECT_EQ(merged.centroids, (Centroids{{1, e1}, {2, e2}, {6, e3}}));
    EXPECT_EQ(slotsOf(merged.snapshot), (std::vector<std::int64_t>{1, 2, 6, 6}));
}
