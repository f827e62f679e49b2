/*
 * Checks how raw diarization output is tidied: speaker renumbering with matching embeddings,
 * joining of neighbouring segments, and agglomerative clustering on cosine distance. Renumbering
 * and merging run through small tables of hand-worked cases, each row holding an input and its
 * expected output. Clustering gets hand-worked cases too, then a comparison with naiveClustering,
 * a slow version that rebuilds centroids from their members, on seeded random points. Equality is
 * exact nearly throughout, so a change in tie-breaking, in a strict comparison or in label order
 * shows up as a failure.
 */
#include "ZadidiRIR/DiarizationHelpers.h"
#include "ZadidiRIR/DiarizationResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace ZadidiRIR {
namespace {

using AudioCommon::DiarizedSegment;
using namespace DiarizationHelpers;

std::vector<std::int64_t> ids(const std::vector<DiarizedSegment>& segments) {
    std::vector<std::int64_t> out;
    for (const DiarizedSegment& s : segments) out.push_back(s.speakerId);
    return out;
}

TEST(DiarizationSettings, PresetsHoldTheirValues) {
    const DiarizationConfig& d = DiarizationConfig::defaultConfig();
    // The two presets differ in the second value alone, 0.3 here against 0.5 for sortformer.
    EXPECT_EQ(d, (DiarizationConfig{0.5f, 0.3f, 0.3f, 0.15f, 0.715f}));
    EXPECT_EQ(DiarizationConfig::sortformer(),
              (DiarizationConfig{0.5f, 0.5f, 0.3f, 0.15f, 0.715f}));
    const DiarizationResult empty;
    EXPECT_TRUE(empty.segments.empty() && empty.speakerEmbeddings.empty());
    EXPECT_EQ(empty.numSpeakers, 0);
}

TEST(DiarizationHelpers, CompactionRenumbersInIdOrderAndAlignsEmbeddings) {
    const std::vector<DiarizedSegment> segments{{0, 1, 5}, {1, 2, 2}, {2, 3, 2}, {3, 4, 9}};
    // The distinct ids 2, 5 and 9 become 0, 1 and 2 by size, not by first appearance, so 5, 2, 2,
    // 9 turns into 1, 0, 0, 2. originalIds is the way back: entry n is the old id of new speaker
    // n.
    const CompactedSegments compacted = compactSpeakerIdsWithMapping(segments);
    EXPECT_EQ(ids(compacted.segments), (std::vector<std::int64_t>{1, 0, 0, 2}));
    EXPECT_EQ(compacted.originalIds, (std::vector<std::int64_t>{2, 5, 9}));
    EXPECT_EQ(compacted.segments[3].startTime, 3.0f);
    EXPECT_EQ(compacted.segments[3].endTime, 4.0f);

    const std::vector<float> e2{0.5f, -1.0f, 2.0f};
    struct Case {
        // Indexed by the original speaker id, while expected is indexed by the compacted one.
        std::vector<std::vector<float>> embeddings;
        // Length of the zero vector given to a speaker without an embedding when no other
        // embedding supplies a length. Zero and negative values both give empty vectors.
        std::int64_t missing;
        std::vector<std::vector<float>> expected;
    };
    // Speaker 2 becomes 0 and speaker 7 becomes 1. In the first case index 2 holds e2 and index 7
    // is past the end, so speaker 7 gets three zeros, the length of e2, and the 256 is ignored.
    const std::vector<DiarizedSegment> twoAndSeven{{0, 1, 7}, {1, 2, 2}};
    const std::vector<Case> cases = {
        {{{}, {}, e2}, 256, {e2, {0, 0, 0}}},
        {{}, 256, {std::vector<float>(256), std::vector<float>(256)}},
        {{}, 0, {{}, {}}},
        {{{}, {}, {}}, -1, {{}, {}}},
    };
    for (const Case& c : cases) {
        const CompactedSpeakers out =
            compactSpeakerIdsAndEmbeddings(twoAndSeven, c.embeddings, c.missing);
        EXPECT_EQ(ids(out.segments), (std::vector<std::int64_t>{1, 0}));
        EXPECT_EQ(out.speakerEmbeddings, c.expected);
    }
}

TEST(DiarizationHelpers, MergingJoinsOneSpeakersShortGaps) {
    struct Case {
        const char* name;
        std::vector<DiarizedSegment> in;
        float minSilence;
        std::vector<DiarizedSegment> out;
    };
    // A gap is the next start minus the current end, and it must be strictly below the limit to be
    // joined. The first case is given out of time order and still merges. With limit 0, a gap of
    // 0.5 - 1 = -0.5 joins but 2 - 2 = 0 does not. The values 1.25 and 0.25 are exact in binary,
    // so the boundary case doesn't depend on rounding.
    const std::vector<Case> cases = {
        {"short gap", {{1.1f, 2, 0}, {0, 1, 0}}, 0.15f, {{0, 2, 0}}},
        {"gap of exactly the limit", {{0, 1, 0}, {1.25f, 2, 0}}, 0.25f, {{0, 1, 0}, {1.25f, 2, 0}}},
        {"limit 0 joins overlaps only",
         {{0, 1, 0}, {0.5f, 2, 0}, {2, 3, 0}},
         0,
         {{0, 2, 0}, {2, 3, 0}}},
        {"a turn inside another keeps the outer end", {{0, 10, 0}, {2, 3, 0}}, 0.15f, {{0, 10, 0}}},
        {"different speakers never merge",
         {{0, 1, 0}, {1.01f, 2, 1}},
         0.15f,
         {{0, 1, 0}, {1.01f, 2, 1}}},
        {"empty", {}, 0.15f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DiarizedSegment> out = mergeSegments(c.in, c.minSilence);
        // Stops this test on a size mismatch, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(out.size(), c.out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].startTime, c.out[i].startTime);
            EXPECT_EQ(out[i].endTime, c.out[i].endTime);
            EXPECT_EQ(out[i].speakerId, c.out[i].speakerId);
        }
    }
}

std::vector<ClusterItem> itemsOf(const std::vector<std::vector<float>>& embeddings) {
    std::vector<ClusterItem> items;
    for (std::size_t i = 0; i < embeddings.size(); ++i) {
        items.push_back({static_cast<std::int64_t>(i), 0, embeddings[i]});
    }
    return items;
}

TEST(DiarizationHelpers, ClusteringCases) {
    using Labels = std::vector<std::int64_t>;
    const std::vector<float> v{1, 2, 3};
    Clustering same = agglomerativeClustering(itemsOf({v, v, v}), 0.5f);
    EXPECT_EQ(same.clusterAssignment, (Labels{0, 0, 0}));
    ASSERT_EQ(same.centroids.size(), 1u);
    EXPECT_EQ(same.centroids[0], v);

    // A zero or empty vector has no direction, so its distance is set to 2, the largest a cosine
    // distance can be. Merging needs a distance strictly below the threshold: 2.0 leaves the zero
    // vector alone, 2.01 takes it in.
    EXPECT_EQ(cosineDistance(std::vector<float>{0, 0}, std::vector<float>{1, 0}), 2.0f);
    EXPECT_EQ(cosineDistance(std::vector<float>{}, std::vector<float>{}), 2.0f);
    EXPECT_EQ(agglomerativeClustering(itemsOf({{0, 0}, {1, 0}, {1, 0.1f}}), 2.0f).clusterAssignment,
              (Labels{0, 1, 1}));
    EXPECT_EQ(agglomerativeClustering(itemsOf({{0, 0}, {1, 0}}), 2.01f).clusterAssignment,
              (Labels{0, 0}));
    // Identical vectors are not closer than 0, so a threshold of zero or less leaves each item in
    // its own cluster.
    for (float threshold : {0.0f, -1.0f}) {
        EXPECT_EQ(agglomerativeClustering(itemsOf({v, v, v}), threshold).clusterAssignment,
                  (Labels{0, 1, 2}));
    }
    // A B C with only B and C close.
    EXPECT_EQ(agglomerativeClustering(itemsOf({{1, 0}, {0, 1}, {0.1f, 1}}), 0.3f).clusterAssignment,
              (Labels{0, 1, 1}));
    // Ties keep the earliest pair: A is as close to B as to C, so A and B
    // merge, and their centroid is then too far from C.
    EXPECT_EQ(agglomerativeClustering(itemsOf({{1, 1}, {1, 0}, {0, 1}}), 0.3f).clusterAssignment,
              (Labels{0, 0, 1}));
    // The centroid is the size-weighted mean, not renormalised.
    Clustering weighted = agglomerativeClustering(itemsOf({{2, 0}, {2, 0.2f}, {1, 0.9f}}), 0.9f);
    EXPECT_TRUE(agglomerativeClustering({}, 0.5f).centroids.empty());
    EXPECT_EQ(agglomerativeClustering(itemsOf({v}), 0.5f).clusterAssignment, (Labels{0}));
    EXPECT_EQ(weighted.clusterAssignment, (Labels{0, 0, 0}));
    // The first two points merge into (2, 0.1), which then counts twice: (2 * 2 + 1) / 3 = 5/3 and
    // (2 * 0.1 + 0.9) / 3 = 1.1/3. A plain average of the two centroids would give 1.5 and 0.5.
    EXPECT_FLOAT_EQ(weighted.centroids[0][0], 5.0f / 3);
    EXPECT_FLOAT_EQ(weighted.centroids[0][1], 1.1f / 3);
    // A short embedding reads as padded with zeros.
    EXPECT_EQ(agglomerativeClustering(itemsOf({{1, 0, 0}, {1}, {0, 0, 1}}), 0.1f).clusterAssignment,
              (Labels{0, 0, 1}));
}

// Centroid linkage recomputing each centroid as the mean of its members.
std::vector<std::int64_t> naiveClustering(const std::vector<std::vector<float>>& x,
                                          float threshold) {
    // Each cluster lists the indices of its members in x, starting with one item apiece.
    std::vector<std::vector<std::size_t>> clusters;
    for (std::size_t i = 0; i < x.size(); ++i) clusters.push_back({i});
    auto mean = [&](const std::vector<std::size_t>& members) {
        std::vector<float> m(x[0].size(), 0.0f);
        for (std::size_t k = 0; k < m.size(); ++k) {
            double sum = 0;
            for (std::size_t i : members) sum += x[i][k];
            m[k] = static_cast<float>(sum / members.size());
        }
        return m;
    };
    while (clusters.size() > 1) {
        float best = 3.4028235e38f;
        std::size_t a = 0, b = 0;
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            for (std::size_t j = i + 1; j < clusters.size(); ++j) {
                const float d = cosineDistance(mean(clusters[i]), mean(clusters[j]));
                // The strict comparison keeps the first pair found on a tie, the rule the
                // hand-worked tie case expects.
                if (d < best) best = d, a = i, b = j;
            }
        }
        // a == b means that no pair beat the starting value, so there is nothing to merge.
        if (!(best < threshold) || a == b) break;
        // Since a < b, erasing b leaves a in place and moves later clusters down by one. Clusters
        // therefore stay ordered by their smallest member, which fixes the label numbers compared
        // in the test.
        clusters[a].insert(clusters[a].end(), clusters[b].begin(), clusters[b].end());
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(b));
    }
    std::vector<std::int64_t> labels(x.size());
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        for (std::size_t i : clusters[c]) labels[i] = static_cast<std::int64_t>(c);
    }
    return labels;
}

TEST(DiarizationHelpers, ClusteringEqualsANaiveCentroidRecomputation) {
    std::mt19937 random(64);
    std::normal_distribution<float> normal;
    for (int trial = 0; trial < 20; ++trial) {
        // Runs from 2 to 5 centres and from 12 to 31 points, with thresholds from 0.2 to 0.4, so
        // that the trials stop merging at different stages.
        const int speakers = 2 + trial % 4, count = 12 + trial, dim = 6;
        std::vector<std::vector<float>> centres(speakers, std::vector<float>(dim));
        for (auto& c : centres)
            for (float& v : c) v = normal(random);
        std::vector<std::vector<float>> x;
        for (int i = 0; i < count; ++i) {
            std::vector<float> e = centres[random() % speakers];
            for (float& v : e) v += 0.3f * normal(random);
            x.push_back(e);
        }
        const float threshold = 0.2f + 0.05f * (trial % 5);
        EXPECT_EQ(agglomerativeClustering(itemsOf(x), threshold).clusterAssignment,
                  naiveClustering(x, threshold))
            << "trial " << trial;
    }
}

}  // namespace
}  // namespace ZadidiRIR
