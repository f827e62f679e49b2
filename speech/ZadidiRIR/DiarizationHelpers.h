#pragma once
// Pure helpers the diarizers share: renumbering speaker ids, merging one
// speaker's turns across short gaps, and centroid-linkage clustering of
// embeddings on cosine distance.

#include "AudioCommon/SpeechSegments.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ZadidiRIR::DiarizationHelpers {

struct CompactedSegments {
    std::vector<AudioCommon::DiarizedSegment> segments;
    std::vector<std::int64_t> originalIds;  // the old id of each new id, ascending
};

// Ids become 0 … n − 1 in ascending order of the old ids; order and times stay.
CompactedSegments compactSpeakerIdsWithMapping(
    const std::vector<AudioCommon::DiarizedSegment>& segments);

struct CompactedSpeakers {
    std::vector<AudioCommon::DiarizedSegment> segments;
    std::vector<std::vector<float>> speakerEmbeddings;  // aligned to the new ids
};

// Embeddings follow their speakers to the new ids; a speaker with segments
// but no embedding gets zeros (as long as the first non-empty embedding, else
// missingEmbeddingDimension; empty when that is not positive).
CompactedSpeakers compactSpeakerIdsAndEmbeddings(
    const std::vector<AudioCommon::DiarizedSegment>& segments,
    const std::vector<std::vector<float>>& speakerEmbeddings,
    std::int64_t missingEmbeddingDimension);

// Per speaker, turns whose gap to the previous one is below minSilence join
// it (overlaps always do); a joined turn ends at the later of the two ends.
// Sorted by start time (turns of different speakers starting together in no
// fixed order).
std::vector<AudioCommon::DiarizedSegment> mergeSegments(
    const std::vector<AudioCommon::DiarizedSegment>& segments, float minSilence);

struct ClusterItem {
    std::int64_t windowIndex = 0;
    std::int64_t localSpeakerId = 0;
    std::vector<float> embedding;
};

struct Clustering {
    std::vector<std::int64_t> clusterAssignment;  // one label per item, in item order
    std::vector<std::vector<float>> centroids;    // index = label
};

// 1 − cosine similarity over the common components; 2 when either norm is
// (nearly) zero or there is no common component.
float cosineDistance(std::span<const float> a, std::span<const float> b);

// Merges the closest pair of clusters (earliest pair on ties) while its
// distance is below the threshold; centroids are size-weighted means, not
// renormalised. Labels follow each cluster's first item. Embeddings shorter
// than the first are read as if padded with zeros.
Clustering agglomerativeClustering(const std::vector<ClusterItem>& items, float threshold);

}  // namespace ZadidiRIR::DiarizationHelpers
