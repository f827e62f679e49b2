#pragma once
// Joins the slots of a track's final pass that are one voice split in two
// (for instance one person who sounds different in two distant blocks):
// an agglomerative merge that repeatedly joins the most clearly similar
// pair of unit centroids, the slot with more speech surviving.

#include "OrvoDomain/DiarizationSnapshot.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace OrvoPipeline {

struct SplitMerge {
    OrvoDomain::DiarizationSnapshot snapshot;
    std::map<std::int64_t, std::vector<float>> centroids;
};

// The threshold of a pair from the seconds of speech of its two slots.
using PairThreshold = std::function<double(double, double)>;

// A pair merges when its cosine is at least `threshold`, or at least the
// smaller of that and `pairThreshold(speech a, speech b)`. Without any
// merge, snapshot and centroids come back exactly as given; after one, the
// spans carry their survivors' slots and the centroids are the survivors'
// unit vectors (slots whose centroid was unusable are left out and never
// merge).
SplitMerge mergeSplits(const OrvoDomain::DiarizationSnapshot& snapshot,
                       const std::map<std::int64_t, std::vector<float>>& centroids,
                       double threshold, const PairThreshold& pairThreshold = {});

}  // namespace OrvoPipeline
