#pragma once
// The global speaker clustering of the Community-1 diarizer: clean training
// embeddings, centroid linkage cut at the threshold, VBx on PLDA features,
// the speaker count settled against the caller's bounds (k-means when it is
// forced), and the assignment of every window's local speakers. Pure
// functions; their precision and tie rules decide who is who.

#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1PLDA.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ZadidiRIR {

// A pair of tree nodes, ordered by distance, then left, then right.
struct Community1DistanceCandidate {
    double squaredDistance = 0;
    std::int64_t left = 0;   // the smaller node index
    std::int64_t right = 0;  // the larger node index
};

// A binary min-heap with strict comparisons, so equal candidates leave in a
// fixed order.
class Community1DistanceHeap {
  public:
    explicit Community1DistanceHeap(std::size_t capacity = 0) { items_.reserve(capacity); }
    void push(const Community1DistanceCandidate& candidate);
    std::optional<Community1DistanceCandidate> pop();
    bool empty() const { return items_.empty(); }

  private:
    std::vector<Community1DistanceCandidate> items_;
};

struct Community1ClusterResult {
    // Per window, per local speaker: index into centroids, or -2 for none.
    std::vector<std::vector<std::int64_t>> hardClusters;
    std::vector<std::vector<float>> centroids;  // embedding space, 256 values each
};

struct Community1VBxResult {
    std::vector<std::vector<double>> responsibilities;  // one row of K per feature row
    std::vector<double> priors;                         // K
};

namespace Community1Clustering {

// The most training embeddings cluster accepts: the linkage keeps a dense
// (2N - 1)^2 matrix of doubles and about N^2 heap entries (about 0.5 GB here).
inline constexpr std::size_t maxTrainingEmbeddings = 3000;

// Throws Community1Error: inference ("clustering") when the window counts
// differ or more than maxTrainingEmbeddings would be trained on, and
// invalidSpeakerBounds.
Community1ClusterResult cluster(const std::vector<std::vector<std::vector<float>>>& embeddings,
                                const std::vector<std::vector<std::vector<float>>>& segmentations,
                                const Community1PLDA& plda, const Community1Config& config,
                                const Community1SpeakerBounds& bounds);

// Labels 0, 1, … in order of first appearance; [0] for fewer than two.
std::vector<std::int64_t> centroidLinkageLabels(const std::vector<std::vector<float>>& embeddings,
                                                float threshold);

// A negative maxIterations runs no iteration.
Community1VBxResult vbx(const std::vector<std::int64_t>& initialLabels,
                        const std::vector<std::vector<double>>& features,
                        const std::vector<double>& phi, const Community1Config& config);

std::vector<double> softmax(const std::vector<double>& values);

std::vector<std::vector<float>> weightedCentroids(
    const std::vector<std::vector<float>>& embeddings,
    const std::vector<std::vector<double>>& responsibilities,
    const std::vector<std::size_t>& retained);

std::vector<std::vector<float>> kMeansCentroids(const std::vector<std::vector<float>>& embeddings,
                                                std::size_t count);

std::vector<std::vector<std::int64_t>> assign(
    const std::vector<std::vector<std::vector<float>>>& embeddings,
    const std::vector<std::vector<std::vector<float>>>& segmentations,
    const std::vector<std::vector<float>>& centroids, bool constrained);

// Rows = local speakers, columns = clusters: min(R, K) rows get distinct
// columns for the largest total (the first found on ties), the rest -2.
std::vector<std::int64_t> constrainedArgmax(const std::vector<std::vector<double>>& scores);

}  // namespace Community1Clustering

}  // namespace ZadidiRIR
