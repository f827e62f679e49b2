/*
 * Checks the clustering steps one by one, from the candidate heap through linkage, VBx, slot
 * assignment and k-means, and then runs them together through cluster. Linkage and constrained
 * assignment are compared with slow references written here, which share no code with the tested
 * functions, while the other tests use small inputs whose answers can be worked out by hand.
 * Random inputs come from generators with fixed seeds, so a failing trial can be repeated. In the
 * results a label of -2 means that a speaker slot got no cluster. The whole-pipeline tests build
 * each window from three slot embeddings and 589 frames of activity, paired by window index.
 */
#include "ZadidiRIR/Community1Clustering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace ZadidiRIR {
namespace {

using namespace Community1Clustering;
using Labels = std::vector<std::int64_t>;
using Embeddings = std::vector<std::vector<float>>;

// Five candidates go into a heap built with 4, and all five must come back. The repeated {1.0, 1,
// 3} comes out twice, so equal entries are not merged. At distance 1.0 the left index decides
// before the right one, which puts (1, 7) ahead of (2, 5).
TEST(Community1DistanceHeap, PopsByDistanceThenLeftThenRight) {
    Community1DistanceHeap heap(4);
    for (auto c : {Community1DistanceCandidate{1.0, 2, 5},
                   {1.0, 1, 7},
                   {1.0, 1, 3},
                   {0.5, 4, 6},
                   {1.0, 1, 3}}) {
        heap.push(c);
    }
    std::vector<std::tuple<double, std::int64_t, std::int64_t>> order;
    while (auto c = heap.pop()) order.emplace_back(c->squaredDistance, c->left, c->right);
    EXPECT_EQ(order, (std::vector<std::tuple<double, std::int64_t, std::int64_t>>{
                         {0.5, 4, 6}, {1.0, 1, 3}, {1.0, 1, 3}, {1.0, 1, 7}, {1.0, 2, 5}}));
    // A drained heap answers with an empty result, which is also what ends the loop above.
    EXPECT_FALSE(heap.pop());
}

TEST(Community1Linkage, CutsTheTreeAtTheThreshold) {
    // No embeddings still give one label, not an empty list.
    EXPECT_EQ(centroidLinkageLabels({}, 0.6f), (Labels{0}));
    EXPECT_EQ(centroidLinkageLabels({{1, 2}}, 0.6f), (Labels{0}));
    EXPECT_EQ(centroidLinkageLabels({{1, 2}, {1, 2}}, 0.6f), (Labels{0, 0}));
    // Lengths must not matter: as unit vectors these two are sqrt(2) = 1.414 apart, so they stay
    // separate at 0.6 and join at 1.42. Taken at their stored lengths they would be sqrt(10) =
    // 3.16 apart and would fail the next expectation.
    EXPECT_EQ(centroidLinkageLabels({{1, 0}, {0, 3}}, 0.6f), (Labels{0, 1}));
    EXPECT_EQ(centroidLinkageLabels({{1, 0}, {0, 3}}, 1.42f), (Labels{0, 0}));
    // Labels are numbered by first appearance: rows 0 and 2 are about 0.02 apart and share 0, and
    // the row between them opens 1.
    EXPECT_EQ(centroidLinkageLabels({{1, 0.1f}, {0, 1}, {1, 0.12f}}, 0.6f), (Labels{0, 1, 0}));
    // An all-zero embedding is at squared distance 1 from any unit vector.
    EXPECT_EQ(centroidLinkageLabels({{0, 0}, {3, 4}}, 0.99f), (Labels{0, 1}));
    // 1.01 squared is 1.0201 and 0.99 squared is 0.9801, so the two thresholds bracket the squared
    // distance of 1.
    EXPECT_EQ(centroidLinkageLabels({{0, 0}, {3, 4}}, 1.01f), (Labels{0, 0}));
    // Equilateral corners: A and B merge at 2, above 1.3^2 = 1.69; their
    // centroid is then 1.5 from C, below it, but the merge carries height 2.
    EXPECT_EQ(centroidLinkageLabels({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.3f), (Labels{0, 1, 2}));
}

// The dendrogram rebuilt from true centroids of the unit vectors at every
// step, cut where the running height stays within the threshold.
Labels naiveLinkage(const Embeddings& embeddings, float threshold) {
    // Needs non-empty input without all-zero rows. An empty list would return no labels where
    // centroidLinkageLabels returns {0}, and a zero norm would turn the row into NaN.
    const std::size_t n = embeddings.size();
    std::vector<std::vector<double>> x;
    for (const auto& e : embeddings) {
        std::vector<double> v(e.begin(), e.end());
        double norm = 0;
        for (double a : v) norm += a * a;
        for (double& a : v) a /= std::sqrt(norm);
        x.push_back(v);
    }
    struct Node {
        std::vector<std::size_t> leaves;
        std::int64_t id;
        double height;
    };
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < n; ++i) nodes.push_back({{i}, static_cast<std::int64_t>(i), 0});
    // Averages the original leaves, not the centroids of the two merged parts, so a pair joined by
    // a single gives each of the three leaves a weight of 1/3.
    auto centroid = [&](const Node& node) {
        std::vector<double> c(x[0].size(), 0.0);
        for (std::size_t i : node.leaves) {
            for (std::size_t j = 0; j < c.size(); ++j) c[j] += x[i][j] / node.leaves.size();
        }
        return c;
    };
    // Each embedding starts in a group named after its own index; an accepted merge renames one
    // group to the other.
    std::vector<std::size_t> group(n);
    for (std::size_t i = 0; i < n; ++i) group[i] = i;
    // Distances below stay squared, so the threshold is squared as well, in double to avoid
    // rounding the product to float.
    const double cut = static_cast<double>(threshold) * threshold;
    for (std::size_t s = 0; nodes.size() > 1; ++s) {
        double best = INFINITY;
        std::size_t a = 0, b = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (std::size_t j = i + 1; j < nodes.size(); ++j) {
                auto ci = centroid(nodes[i]), cj = centroid(nodes[j]);
                double d = 0;
                for (std::size_t k = 0; k < ci.size(); ++k) d += (ci[k] - cj[k]) * (ci[k] - cj[k]);
                // The strict comparison keeps the first pair found on a tie, and a is always below
                // b.
                if (d < best) best = d, a = i, b = j;
            }
        }
        // The height is the largest of the new distance and both children's heights, because a
        // centroid merge can be closer than the one before it. Once a merge lies above the cut,
        // every merge built on it does too.
        Node merged{nodes[a].leaves, static_cast<std::int64_t>(n + s),
                    std::max({nodes[a].height, nodes[b].height, best})};
        merged.leaves.insert(merged.leaves.end(), nodes[b].leaves.begin(), nodes[b].leaves.end());
        if (merged.height <= cut) {
            // An accepted height means both children were accepted as well, so each child already
            // lies in one group and its first leaf can speak for all its leaves.
            const std::size_t into = group[nodes[a].leaves[0]], from = group[nodes[b].leaves[0]];
            for (std::size_t& g : group) {
                if (g == from) g = into;
            }
        }
        // Removing b leaves position a valid, because b comes after it.
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(b));
        nodes[a] = merged;
    }
    Labels labels(n);
    std::map<std::size_t, std::int64_t> names;
    for (std::size_t i = 0; i < n; ++i) {
        // A group seen for the first time takes the next number, and a known one keeps its own:
        // groups {0, 1, 0, 3} become labels {0, 1, 0, 2}. This matches the order of first
        // appearance that the tested function uses, so the label lists can be compared directly.
        labels[i] = names.emplace(group[i], static_cast<std::int64_t>(names.size())).first->second;
    }
    return labels;
}

TEST(Community1Linkage, EqualsANaiveTrueCentroidReference) {
    std::mt19937 random(65);
    std::normal_distribution<float> normal;
    for (int trial = 0; trial < 15; ++trial) {
        // The trials cover 2 to 5 centres, 10 to 38 embeddings and thresholds from 0.4 to 0.8, so
        // the cut falls at different depths of the tree.
        const int speakers = 2 + trial % 4, count = 10 + 2 * trial, dim = 5;
        Embeddings centres(speakers, std::vector<float>(dim));
        for (auto& c : centres)
            for (float& v : c) v = normal(random);
        Embeddings x;
        for (int i = 0; i < count; ++i) {
            std::vector<float> e = centres[random() % speakers];
            for (float& v : e) v += 0.35f * normal(random);
            x.push_back(e);
        }
        const float threshold = 0.4f + 0.1f * (trial % 5);
        EXPECT_EQ(centroidLinkageLabels(x, threshold), naiveLinkage(x, threshold)) << trial;
    }
}

TEST(Community1VBx, InitialisationAndIterationCounts) {
    Community1Config config = Community1Config::defaultConfig();
    const std::vector<std::vector<double>> features{{1, 0}, {0, 1}};
    const std::vector<double> phi{2, 3};
    // Zero iterations expose the starting state. The labels {0, 2} skip 1, yet three speakers are
    // expected: the count follows the highest label, not the number of distinct ones.
    config.maxIterations = 0;
    Community1VBxResult start = vbx({0, 2}, features, phi, config);
    ASSERT_EQ(start.priors.size(), 3u);
    for (double p : start.priors) EXPECT_DOUBLE_EQ(p, 1.0 / 3);
    const double e7 = std::exp(7.0);
    // Each row starts as a softmax of 7 for its own label and 0 for the other two: 1096.63 /
    // 1098.63 = 0.9982 for its own and about 0.0009 for each other.
    EXPECT_NEAR(start.responsibilities[0][0], e7 / (e7 + 2), 1e-15);
    EXPECT_NEAR(start.responsibilities[0][1], 1 / (e7 + 2), 1e-15);
    EXPECT_NEAR(start.responsibilities[1][2], e7 / (e7 + 2), 1e-15);
    // A negative iteration count behaves like zero.
    config.maxIterations = -3;
    EXPECT_EQ(vbx({0, 2}, features, phi, config).responsibilities, start.responsibilities);

    config.maxIterations = 20;
    // With a single speaker the prior and every responsibility must be exactly 1, whatever the
    // features are.
    Community1VBxResult one = vbx({0, 0, 0}, {{1, 2}, {3, 4}, {5, 6}}, phi, config);
    EXPECT_EQ(one.priors, (std::vector<double>{1.0}));
    for (const auto& row : one.responsibilities) EXPECT_EQ(row, (std::vector<double>{1.0}));
    EXPECT_EQ(softmax({}), std::vector<double>{});

    // The second iteration must still change the result of the first. This shows that the limit
    // ends these runs, not early convergence.
    config.maxIterations = 1;
    Community1VBxResult once = vbx({0, 2}, features, phi, config);
    EXPECT_NE(once.responsibilities, start.responsibilities);
    config.maxIterations = 2;
    EXPECT_NE(vbx({0, 2}, features, phi, config).responsibilities, once.responsibilities);
}

TEST(Community1VBx, SeparatesTwoSpeakersAndDropsASpuriousOne) {
    std::mt19937 random(7);
    std::normal_distribution<double> normal;
    const std::size_t dim = 16;
    std::vector<std::vector<double>> features;
    std::vector<std::int64_t> labels;
    for (int i = 0; i < 40; ++i) {
        const int speaker = i % 2;
        std::vector<double> f(dim);
        // The two speakers have opposite means of 3 and -3 with the sign alternating by dimension,
        // far apart against a noise of 0.3.
        for (std::size_t d = 0; d < dim; ++d)
            f[d] = (speaker == 0 ? 3.0 : -3.0) * (d % 2 ? 1 : -1) + 0.3 * normal(random);
        features.push_back(f);
        labels.push_back(i == 5 ? 2 : speaker);  // one row starts on a third speaker
    }
    Community1VBxResult result =
        vbx(labels, features, std::vector<double>(dim, 4.0), Community1Config::defaultConfig());
    ASSERT_EQ(result.priors.size(), 3u);
    // The emptied speaker keeps its column and only its prior vanishes, so column numbers still
    // equal the starting labels.
    EXPECT_LT(result.priors[2], 1e-7);
    for (std::size_t i = 0; i < features.size(); ++i) {
        double sum = 0;
        for (double g : result.responsibilities[i]) sum += g;
        EXPECT_NEAR(sum, 1.0, 1e-12);
        // This includes row 5, which started on speaker 2 and must move back to column 1.
        EXPECT_GT(result.responsibilities[i][i % 2], 0.99) << i;
    }
}

// Every assignment in the same visiting order, keeping the first best.
Labels bruteForceArgmax(const std::vector<std::vector<double>>& scores) {
    const std::size_t rows = scores.size(), columns = scores.empty() ? 0 : scores[0].size();
    Labels best(rows, -2);
    if (rows == 0 || columns == 0) return best;
    // As many speakers as possible must be placed: three speakers and two clusters need exactly
    // two assigned.
    const std::size_t target = std::min(rows, columns);
    double bestSum = -INFINITY;
    Labels current(rows, -2);
    std::function<void(std::size_t)> visit = [&](std::size_t row) {
        if (row == rows) {
            std::size_t assigned = 0;
            double sum = 0;
            std::vector<bool> seen(columns, false);
            for (std::size_t r = 0; r < rows; ++r) {
                if (current[r] < 0) continue;
                // Two speakers on one cluster make the whole assignment invalid.
                if (seen[current[r]]) return;
                seen[current[r]] = true;
                ++assigned;
                sum += scores[r][current[r]];
            }
            // Only a strictly better sum replaces the best, so ties go to the assignment visited
            // first. Since -2 is tried before cluster 0, two equal speakers competing for one
            // cluster give {-2, 0}, not {0, -2}.
            if (assigned == target && sum > bestSum) bestSum = sum, best = current;
            return;
        }
        // Every row tries -2 and then each column, (k + 1)^3 assignments for three rows, or 343 at
        // k = 6.
        for (std::int64_t c = -2; c < static_cast<std::int64_t>(columns); ++c) {
            if (c == -1) continue;
            current[row] = c;
            visit(row + 1);
        }
        current[row] = -2;
    };
    visit(0);
    return best;
}

TEST(Community1Assignment, ConstrainedArgmaxEqualsBruteForce) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> level(0, 3);
    for (int k = 0; k <= 6; ++k) {
        for (int trial = 0; trial < 30; ++trial) {
            // Odd trials draw scores only from 0, 0.5, 1 and 1.5, which makes ties frequent and
            // tests the tie order. Halves add up exactly in binary, so equal sums compare equal
            // whatever the order of addition. With k = 0 the rows are empty.
            std::vector<std::vector<double>> scores(3, std::vector<double>(k));
            for (auto& row : scores) {
                for (double& v : row)
                    v = trial % 2 ? level(random) * 0.5
                                  : std::uniform_real_distribution<double>(0, 2)(random);
            }
            EXPECT_EQ(constrainedArgmax(scores), bruteForceArgmax(scores)) << k << " " << trial;
        }
    }
    EXPECT_EQ(constrainedArgmax({}), Labels{});
    EXPECT_EQ(constrainedArgmax({{}, {}}), (Labels{-2, -2}));
    // Two clusters: the third speaker gets none even though its best is taken.
    EXPECT_EQ(constrainedArgmax({{1.9, 0.1}, {0.2, 1.8}, {1.95, 0.0}}), (Labels{-2, 1, 0}));
}

// Builds one window of 589 frames, each row giving the activity of every speaker slot in that
// frame.
std::vector<std::vector<float>> frames(std::function<std::vector<float>(int)> frame) {
    std::vector<std::vector<float>> out;
    for (int f = 0; f < 589; ++f) out.push_back(frame(f));
    return out;
}

TEST(Community1Assignment, SilentSpeakersScoreBelowActiveOnes) {
    const Embeddings centroids{{1, 0}, {0, 1}};
    // Speaker 2 matches centroid 0 best but is silent; speaker 0 is active.
    const std::vector<std::vector<std::vector<float>>> embeddings{{{1, 0.3f}, {0, 1}, {1, 0}}};
    const auto segmentation = frames([](int) { return std::vector<float>{1, 1, 0}; });
    // By cosine, speaker 0 matches centroid 0 at about 0.958 and silent speaker 2 matches it at
    // 1.0. Unless silence lowered its score, speaker 2 would take the cluster.
    EXPECT_EQ(assign(embeddings, {segmentation}, centroids, true),
              (std::vector<Labels>{{0, 1, -2}}));
    // Without the constraint each slot takes its own best centroid, so a cluster may repeat and a
    // silent slot gets one too.
    EXPECT_EQ(assign(embeddings, {segmentation}, centroids, false),
              (std::vector<Labels>{{0, 1, 0}}));
    const std::vector<std::vector<std::vector<float>>> withNaN{{{NAN, 0}, {0, 1}, {1, 0}}};
    const auto all = frames([](int) { return std::vector<float>{1, 1, 1}; });
    // All three are active here, but the speaker with a NaN embedding loses to the two that can be
    // scored.
    EXPECT_EQ(assign(withNaN, {all}, centroids, true), (std::vector<Labels>{{-2, 1, 0}}));
    // Without centroids there is nothing to assign, so all slots get -2.
    EXPECT_EQ(assign(embeddings, {segmentation}, {}, true), (std::vector<Labels>{{-2, -2, -2}}));
}

TEST(Community1KMeans, SeedsFarthestAndFillsEmptyClusters) {
    // Seeds go to the farthest embedding first, so (-1, 0.1) is the second.
    const Embeddings x{{1, 0}, {0, 1}, {-1, 0.1f}};
    // The centroids come out in the order they were seeded, not in input order: input 0, then the
    // farthest, then the one left.
    EXPECT_EQ(kMeansCentroids(x, 3), (Embeddings{x[0], x[2], x[1]}));
    // Two identical inputs: the third cluster stays empty and takes input 2.
    const Embeddings twins{{2, 0}, {2, 0}, {0, 5}};
    // Asking for more clusters than there are distinct embeddings repeats a centroid instead of
    // returning fewer. The centroids also keep the length of their inputs, {2, 0} and {0, 5}, and
    // are not scaled to unit length.
    const Embeddings out = kMeansCentroids(twins, 3);
    EXPECT_EQ(out[0], (std::vector<float>{2, 0}));
    EXPECT_EQ(out[1], (std::vector<float>{0, 5}));
    EXPECT_EQ(out[2], (std::vector<float>{0, 5}));
}

// All means are zero and both matrices carry ones on the diagonal. The first has 256 rows of 128,
// so only its first 128 rows hold a one and the rest stay zero.
Community1PLDA identityPLDA() {
    Community1PLDA plda;
    plda.xvectorMean1.assign(256, 0);
    plda.xvectorMean2.assign(128, 0);
    plda.xvectorLDA.assign(256 * 128, 0);
    for (int i = 0; i < 128; ++i) plda.xvectorLDA[i * 128 + i] = 1;
    plda.pldaMean.assign(128, 0);
    plda.pldaTransform.assign(128 * 128, 0);
    for (int i = 0; i < 128; ++i) plda.pldaTransform[i * 128 + i] = 1;
    plda.phi.assign(128, 4.0f);
    return plda;
}

// Puts ones at every fourth position, starting at the speaker's number, so different speakers are
// orthogonal apart from the noise. The pattern repeats over all 256 values and thus survives in
// the first 128, which are the ones identityPLDA passes on. The number must be 0 to 3; a higher
// one would give noise alone.
std::vector<float> speakerVector(int speaker, float noise, std::mt19937& random) {
    std::normal_distribution<float> normal;
    std::vector<float> e(256);
    for (int d = 0; d < 256; ++d) e[d] = (d % 4 == speaker ? 1.0f : 0.0f) + noise * normal(random);
    return e;
}

TEST(Community1Clustering, TrainingSelectionAndSpeakerCounts) {
    const Community1PLDA plda = identityPLDA();
    const Community1Config config = Community1Config::defaultConfig();
    std::mt19937 random(3);
    const auto soloFrames = [](int speaker, int count) {
        return frames([=](int f) {
            std::vector<float> v(3, 0.0f);
            if (f < count) v[speaker] = 1;
            return v;
        });
    };
    // Window w: speaker w % 3 alone for 200 frames, the others silent.
    auto windows = [&](std::vector<int> speakers) {
        std::vector<std::vector<std::vector<float>>> e, s;
        for (std::size_t w = 0; w < speakers.size(); ++w) {
            // Slot 0 carries the listed voice. Slots 1 and 2 both hold pattern 3 but are never
            // active, so they offer no clean frames for training.
            e.push_back({speakerVector(speakers[w], 0.02f, random), speakerVector(3, 0.02f, random),
                         speakerVector(3, 0.02f, random)});
            s.push_back(soloFrames(0, 200));
        }
        return std::pair{e, s};
    };
    auto [e3, s3] = windows({0, 1, 2, 0, 1, 2});
    const Community1ClusterResult three =
        cluster(e3, s3, plda, config, Community1SpeakerBounds::inferred());
    EXPECT_EQ(three.centroids.size(), 3u);
    EXPECT_EQ(three.hardClusters[0][0], three.hardClusters[3][0]);
    EXPECT_NE(three.hardClusters[0][0], three.hardClusters[1][0]);
    // Constrained with three clusters: all three slots get distinct ones, the
    // silent slots the two left over.
    EXPECT_NE(three.hardClusters[0][1], three.hardClusters[0][2]);
    EXPECT_NE(three.hardClusters[0][1], three.hardClusters[0][0]);
    EXPECT_GE(three.hardClusters[0][1], 0);

    // Every prior at or below the cutoff: the largest alone becomes the cluster.
    Community1Config strict = config;
    strict.speakerPriorCutoff = 1.0f;
    EXPECT_EQ(cluster(e3, s3, plda, strict, Community1SpeakerBounds::inferred()).centroids.size(),
              1u);

    // The first bound asks for exactly two clusters although three voices are present.
    const Community1ClusterResult forced =
        cluster(e3, s3, plda, config, Community1SpeakerBounds{2, 1, std::nullopt});
    EXPECT_EQ(forced.centroids.size(), 2u);  // k-means, unconstrained
    // Unconstrained assignment gives even the silent slot a cluster.
    EXPECT_NE(forced.hardClusters[0][1], -2);
    // No exact count here: three clusters are found and the upper bound of 2 brings them down.
    const Community1ClusterResult capped =
        cluster(e3, s3, plda, config, Community1SpeakerBounds{std::nullopt, 1, 2});
    EXPECT_EQ(capped.centroids.size(), 2u);
    auto [e2, s2] = windows({0, 1});
    // A lower bound of three cannot be met from two training embeddings, so the result stops at
    // two.
    EXPECT_EQ(cluster(e2, s2, plda, config, Community1SpeakerBounds{std::nullopt, 3, std::nullopt})
                  .centroids.size(),
              2u);
    auto [e1, s1] = windows({0});
    const Community1ClusterResult single =
        cluster(e1, s1, plda, config, Community1SpeakerBounds{3, 1, std::nullopt});
    // With one training embedding even an exact count of 3 yields a single cluster. Its centroid
    // is that embedding unchanged, and the silent slots stay at -2.
    EXPECT_EQ(single.centroids, (Embeddings{e1[0][0]}));
    EXPECT_EQ(single.hardClusters, (std::vector<Labels>{{0, -2, -2}}));

    // Clean frames: [0.5, 0.5, 0] counts for both, [1, 1, 0] for neither;
    // 117 clean frames are too few, 118 enough.
    struct Case {
        std::function<std::vector<float>(int)> frame;
        bool trained;
    };
    // Activity in the first case sums to 1 per frame and in the second to 2. For the last two, 117
    // of 589 frames are 19.9 percent and 118 are 20.03, so the limit lies between them.
    const Case cases[] = {
        {[](int f) {
             return f < 200 ? std::vector<float>{0.5f, 0.5f, 0} : std::vector<float>{0, 0, 0};
         },
         true},
        {[](int f) {
             return f < 200 ? std::vector<float>{1, 1, 0} : std::vector<float>{0, 0, 0};
         },
         false},
        {[](int f) {
             return f < 117 ? std::vector<float>{1, 0, 0} : std::vector<float>{0, 0, 0};
         },
         false},
        {[](int f) {
             return f < 118 ? std::vector<float>{1, 0, 0} : std::vector<float>{0, 0, 0};
         },
         true},
    };
    for (const Case& c : cases) {
        const std::vector<std::vector<std::vector<float>>> e{{speakerVector(0, 0.02f, random),
                                                              speakerVector(1, 0.02f, random),
                                                              speakerVector(2, 0.02f, random)}};
        const auto result =
            cluster(e, {frames(c.frame)}, plda, config, Community1SpeakerBounds::inferred());
        // Centroids exist only if at least one embedding qualified for training, so their presence
        // shows whether the frames were accepted.
        EXPECT_EQ(!result.centroids.empty(), c.trained);
    }
    // One infinite value keeps an embedding out of training despite 300 active frames. With no
    // other embedding to use, there are no centroids and no slot is assigned.
    std::vector<float> bad = speakerVector(0, 0.02f, random);
    bad[7] = INFINITY;
    const auto none = cluster({{bad, bad, bad}}, {soloFrames(0, 300)}, plda, config,
                              Community1SpeakerBounds::inferred());
    EXPECT_TRUE(none.centroids.empty());
    EXPECT_EQ(none.hardClusters, (std::vector<Labels>{{-2, -2, -2}}));
}

TEST(Community1Clustering, RefusesBadInputBeforeAnyWork) {
    const Community1PLDA plda = identityPLDA();
    const Community1Config config = Community1Config::defaultConfig();
    // Returns an empty string when nothing is thrown, so a missing refusal fails the comparison.
    // An exception of another type escapes and fails the test.
    auto errorOf = [&](auto&& run) -> std::string {
        try {
            run();
        } catch (const Community1Error& error) {
            return error.errorDescription();
        }
        return "";
    };
    EXPECT_EQ(
        errorOf([&] { cluster({{}}, {}, plda, config, Community1SpeakerBounds::inferred()); }),
        "Community-1 clustering inference failed: embedding and segmentation chunk counts differ");
    // The bounds are checked even when there are no windows to cluster.
    EXPECT_EQ(errorOf([&] {
                  cluster({}, {}, plda, config, Community1SpeakerBounds{0, 1, std::nullopt});
              }),
              "Invalid Community-1 speaker bounds: exact must be at least one");
    // 1001 windows of three clean speakers each: 3003 training embeddings.
    std::vector<std::vector<std::vector<float>>> e(1001,
                                                   Embeddings(3, std::vector<float>(4, 1.0f)));
    // The speakers take turns, which gives them 197, 196 and 196 clean frames, all above the 118
    // needed, so every one of the 3003 embeddings counts.
    const auto clean = frames([](int f) {
        std::vector<float> v(3, 0.0f);
        v[f % 3] = 1;
        return v;
    });
    std::vector<std::vector<std::vector<float>>> s(1001, clean);
    // The embeddings have 4 values where the PLDA weights are sized for 256. The expected message
    // is about the count, so the limit must be reached before their length matters.
    EXPECT_EQ(errorOf([&] { cluster(e, s, plda, config, Community1SpeakerBounds::inferred()); }),
              "Community-1 clustering inference failed: 3003 training embeddings exceed the limit "
              "of 3000");
}

}  // namespace
}  // namespace ZadidiRIR
