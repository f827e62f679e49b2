#include "OrvoPipeline/SpeakerLinker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OrvoPipeline;
using OrvoDomain::DiarizedSpan;
using Map = std::map<std::int64_t, std::int64_t>;

namespace {

struct Speaker {
    std::int64_t slot;
    double seconds;
    std::optional<std::vector<float>> embedding;
};

// One span per speaker, starting at 0.
BlockDiarization block(const std::vector<Speaker>& speakers) {
    BlockDiarization out;
    for (const auto& s : speakers) {
        out.spans.push_back(DiarizedSpan{{0, s.seconds}, s.slot});
        if (s.embedding) out.embeddings[s.slot] = *s.embedding;
    }
    return out;
}

const std::vector<float> x = {1, 0, 0};
const std::vector<float> y = {0, 2, 0};
const std::vector<float> z = {0, 0, 3};

}  // namespace

TEST(SpeakerLinker, FirstBlockNumbersSlotsInAscendingOrderWhateverTheThreshold) {
    for (double threshold : {-2.0, 0.6, 2.0}) {
        SpeakerLinker linker(threshold);
        EXPECT_EQ(linker.link(block({{9, 1, x}, {2, 1, x}, {5, 1, y}})),
                  (Map{{2, 0}, {5, 1}, {9, 2}}))
            << threshold;
        EXPECT_EQ(linker.count(), 3u);
    }
}

TEST(SpeakerLinker, MatchesKnownVoicesAndGivesNewOnesTheNextId) {
    SpeakerLinker linker(0.6);
    linker.link(block({{0, 4, x}, {1, 4, y}}));
    // Local 3 has global 1's direction; local 7 is orthogonal to both sums.
    EXPECT_EQ(linker.link(block({{3, 2, {{0, 5, 0}}}, {7, 2, z}})), (Map{{3, 1}, {7, 2}}));
    EXPECT_EQ(linker.count(), 3u);
}

TEST(SpeakerLinker, ContestedSpeakerGoesToTheBetterMatchAndTheOtherTakesItsNextBest) {
    SpeakerLinker linker(0.6);
    linker.link(block({{0, 4, x}, {1, 4, y}}));
    // Both locals are closest to global 0; local 1 more so (0.995 vs 0.75),
    // so local 0 falls back to global 1 (0.66, still above the threshold).
    const std::vector<float> nearX = {1, 0.1f, 0};
    const std::vector<float> between = {0.8f, 0.7f, 0};
    EXPECT_EQ(linker.link(block({{0, 1, between}, {1, 1, nearX}})), (Map{{0, 1}, {1, 0}}));

    // With only global 0 above the threshold, the loser becomes new.
    SpeakerLinker single(0.6);
    single.link(block({{0, 4, x}}));
    EXPECT_EQ(single.link(block({{0, 1, {{0.9f, 0.436f, 0}}}, {1, 1, x}})), (Map{{0, 1}, {1, 0}}));
}

TEST(SpeakerLinker, EqualSimilaritiesServeTheSmallerLocalSlotThenTheSmallerId) {
    SpeakerLinker linker(0.5);
    linker.link(block({{0, 1, x}, {1, 1, y}}));
    const std::vector<float> diagonal = {1, 1, 0};
    // Local 4 and local 6 are equally close to both globals: 4 is served
    // first and takes the smaller id.
    EXPECT_EQ(linker.link(block({{6, 1, diagonal}, {4, 1, diagonal}})), (Map{{4, 0}, {6, 1}}));
}

TEST(SpeakerLinker, UnusableEmbeddingsAlwaysMakeNewSpeakersWithoutADirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::optional<std::vector<float>> unusable[] = {
        std::nullopt, std::vector<float>{}, std::vector<float>{1, nan, 0},
        std::vector<float>{inf, 0, 0}, std::vector<float>{1e-10f, 0, 0}};
    for (const auto& embedding : unusable) {
        SpeakerLinker linker(-2);
        linker.link(block({{0, 3, x}}));
        EXPECT_EQ(linker.link(block({{1, 3, embedding}})), (Map{{1, 1}}));
        // Even a threshold that accepts anything cannot match global 1 later.
        SpeakerLinker copy = linker;
        EXPECT_EQ(copy.link(block({{0, 1, y}, {1, 1, z}})), (Map{{0, 0}, {1, 2}}));
        EXPECT_EQ(linker.centroids().count(1), 0u);
        EXPECT_EQ(linker.centroids().count(0), 1u);
    }
}

TEST(SpeakerLinker, SpeakerWithoutSpeechTimeAddsNothingAndStaysDirectionless) {
    SpeakerLinker linker(-2);
    BlockDiarization first = block({{0, 2, x}});
    first.spans.push_back(DiarizedSpan{{5, 5}, 1});  // zero length
    first.spans.push_back(DiarizedSpan{{7, 6}, 1});  // negative length
    first.embeddings[1] = y;
    EXPECT_EQ(linker.link(first), (Map{{0, 0}, {1, 1}}));
    EXPECT_EQ(linker.centroids().size(), 1u);
    EXPECT_EQ(linker.link(block({{0, 1, y}, {1, 1, y}})), (Map{{0, 0}, {1, 2}}));

    // A known speaker's zero-length reappearance leaves its direction alone.
    SpeakerLinker known(0.6);
    known.link(block({{0, 2, x}}));
    BlockDiarization again;
    again.spans.push_back(DiarizedSpan{{1, 1}, 0});
    again.embeddings[0] = {0.8f, 0.6f, 0};
    EXPECT_EQ(known.link(again), (Map{{0, 0}}));
    EXPECT_EQ(known.centroids().at(0), x);
}

TEST(SpeakerLinker, ThresholdsBeyondTheCosineRange) {
    SpeakerLinker never(2);
    never.link(block({{0, 1, x}}));
    EXPECT_EQ(never.link(block({{0, 1, x}})), (Map{{0, 1}}));

    SpeakerLinker always(-2);
    always.link(block({{0, 1, x}, {1, 1, y}}));
    // Every usable local joins a free global; the third has none left.
    EXPECT_EQ(always.link(block({{0, 1, z}, {1, 1, z}, {2, 1, z}})), (Map{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(SpeakerLinker, BlockWithoutSpansChangesNothing) {
    SpeakerLinker linker(0.6);
    linker.link(block({{0, 1, x}}));
    BlockDiarization empty;
    empty.embeddings[3] = y;  // an embedding without a span plays no part
    EXPECT_TRUE(linker.link(empty).empty());
    EXPECT_EQ(linker.count(), 1u);
    EXPECT_EQ(linker.centroids(), (std::map<std::int64_t, std::vector<float>>{{0, x}}));
}

TEST(SpeakerLinker, CentroidsWeighUnitEmbeddingsBySpeechTime) {
    SpeakerLinker linker(0.4);
    linker.link(block({{0, 3, x}}));
    // Scaled input counts only by direction; 1 s at 60 degrees from x.
    linker.link(block({{0, 1, {{5, 5 * std::sqrt(3.0f), 0}}}}));
    const auto centroid = linker.centroids().at(0);
    // 3 * (1, 0) + 1 * (0.5, 0.866) = (3.5, 0.866), normalised.
    const double norm = std::hypot(3.5, std::sqrt(3.0) / 2);
    ASSERT_EQ(centroid.size(), 3u);
    EXPECT_NEAR(centroid[0], 3.5 / norm, 1e-6);
    EXPECT_NEAR(centroid[1], std::sqrt(3.0) / 2 / norm, 1e-6);
    EXPECT_FLOAT_EQ(centroid[2], 0);
}
