/*
 * Renumbers speakers, joins turns, measures cosine distance and clusters embeddings, all on copies
 * of the caller's data and with no state kept between calls. The renumbering that carries
 * embeddings builds on the plain one and uses its list of old ids to pick each vector. Joining
 * works speaker by speaker and restores time order at the end. Clustering fills a table of
 * pairwise distances once, then repeatedly folds the closest pair into one slot and refreshes only
 * that slot's distances.
 */
#include "ZadidiRIR/DiarizationHelpers.h"

#include "ZadidiRIR/DiarizationResult.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace ZadidiRIR {

using AudioCommon::DiarizedSegment;

const DiarizationConfig& DiarizationConfig::defaultConfig() {
    static const DiarizationConfig preset{};
    return preset;
}

const DiarizationConfig& DiarizationConfig::sortformer() {
    // The values are positional and all floats, so they must follow the field order in
    // DiarizationConfig; a swapped pair would still compile.
    static const DiarizationConfig preset{0.5f, 0.5f, 0.3f, 0.15f, 0.715f};
    return preset;
}

namespace DiarizationHelpers {

CompactedSegments compactSpeakerIdsWithMapping(const std::vector<DiarizedSegment>& segments) {
    CompactedSegments out;
    for (const DiarizedSegment& s : segments) out.originalIds.push_back(s.speakerId);
    // std::unique drops only adjacent duplicates, so the sort has to come first. Ids 7, 3, 7 leave
    // the list 3, 7.
    std::sort(out.originalIds.begin(), out.originalIds.end());
    out.originalIds.erase(std::unique(out.originalIds.begin(), out.originalIds.end()),
                          out.originalIds.end());
    out.segments = segments;
    for (DiarizedSegment& s : out.segments) {
        // Each id is in the list, so the search lands on it exactly and its position is the new
        // id: 7, 3, 7 become 1, 0, 1.
        s.speakerId =
            std::lower_bound(out.originalIds.begin(), out.originalIds.end(), s.speakerId) -
            out.originalIds.begin();
    }
    return out;
}

CompactedSpeakers compactSpeakerIdsAndEmbeddings(const std::vector<DiarizedSegment>& segments,
                                                 const std::vector<std::vector<float>>& embeddings,
                                                 std::int64_t missingEmbeddingDimension) {
    CompactedSegments compacted = compactSpeakerIdsWithMapping(segments);
    std::size_t zeroLength =
        missingEmbeddingDimension > 0 ? static_cast<std::size_t>(missingEmbeddingDimension) : 0;
    for (const std::vector<float>& e : embeddings) {
        if (!e.empty()) {
            zeroLength = e.size();
            break;
        }
    }
    CompactedSpeakers out{std::move(compacted.segments), {}};
    // Walking the old ids in ascending order puts each vector at its speaker's new id. An old id
    // is an index into the input embeddings, so a negative one or one past the end takes the zero
    // vector instead.
    for (std::int64_t oldId : compacted.originalIds) {
        if (oldId >= 0 && oldId < static_cast<std::int64_t>(embeddings.size())) {
            out.speakerEmbeddings.push_back(embeddings[static_cast<std::size_t>(oldId)]);
        } else {
            out.speakerEmbeddings.emplace_back(zeroLength, 0.0f);
        }
    }
    return out;
}

std::vector<DiarizedSegment> mergeSegments(const std::vector<DiarizedSegment>& segments,
                                           float minSilence) {
    std::map<std::int64_t, std::vector<DiarizedSegment>> bySpeaker;
    for (const DiarizedSegment& s : segments) bySpeaker[s.speakerId].push_back(s);
    auto byStart = [](const DiarizedSegment& a, const DiarizedSegment& b) {
        return a.startTime < b.startTime;
    };
    std::vector<DiarizedSegment> merged;
    // A group exists only because a segment was pushed into it, so front() has an element.
    for (auto& [speaker, turns] : bySpeaker) {
        std::stable_sort(turns.begin(), turns.end(), byStart);
        DiarizedSegment current = turns.front();
        for (std::size_t i = 1; i < turns.size(); ++i) {
            const DiarizedSegment& next = turns[i];
            // With minSilence 0.15, a turn ending at 1.0 absorbs one starting at 1.1 but not one
            // starting at 1.2. An overlap gives a negative gap.
            if (next.startTime - current.endTime < minSilence) {
                // A turn inside the current one must not cut it short.
                current.endTime = std::max(current.endTime, next.endTime);
            } else {
                merged.push_back(current);
                current = next;
            }
        }
        merged.push_back(current);
    }
    // The list is grouped by speaker up to here, so it needs a second sort to run in time order.
    std::stable_sort(merged.begin(), merged.end(), byStart);
    return merged;
}

float cosineDistance(std::span<const float> a, std::span<const float> b) {
    const std::size_t n = std::min(a.size(), b.size());
    double dot = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        dot += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    const double denominator = std::sqrt(aa) * std::sqrt(bb);
    // The negated comparison also catches a NaN denominator, which a plain "<=" test would let
    // through to the division.
    if (n == 0 || !(denominator > 1e-10)) return 2.0f;
    return static_cast<float>(1.0 - dot / denominator);
}

Clustering agglomerativeClustering(const std::vector<ClusterItem>& items, float threshold) {
    const std::size_t n = items.size();
    if (n == 0) return {};
    if (n == 1) return {{0}, {items[0].embedding}};
    const std::size_t dim = items[0].embedding.size();
    std::vector<std::int64_t> assignment(n);
    std::vector<std::vector<float>> centroid(n);
    std::vector<std::vector<std::size_t>> members(n);
    std::vector<bool> active(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        assignment[i] = static_cast<std::int64_t>(i);
        centroid[i] = items[i].embedding;
        // The merge below reads dim components from both centroids, so a shorter one has to be
        // filled up first.
        if (centroid[i].size() < dim) centroid[i].resize(dim, 0.0f);
        members[i] = {i};
    }
    const float infinity = std::numeric_limits<float>::infinity();
    // A full n by n table with both halves kept equal, so memory grows with the square of the item
    // count.
    std::vector<float> distance(n * n, infinity);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            distance[i * n + j] = distance[j * n + i] = cosineDistance(centroid[i], centroid[j]);
        }
    }
    std::size_t remaining = n;
    while (remaining >= 2) {
        float best = std::numeric_limits<float>::max();
        std::size_t a = n, b = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!active[i]) continue;
            for (std::size_t j = i + 1; j < n; ++j) {
                if (active[j] && distance[i * n + j] < best) {
                    best = distance[i * n + j];
                    a = i;
                    b = j;
                }
            }
        }
        // a stays n when no active pair was picked. A distance equal to the threshold also ends
        // the merging.
        if (a == n || !(best < threshold)) break;
        const float sa = static_cast<float>(members[a].size());
        const float sb = static_cast<float>(members[b].size());
        std::vector<float> merged(dim);
        for (std::size_t k = 0; k < dim; ++k) {
            // Weighting by size keeps the centroid the mean of all its items: 2 from three items
            // and 6 from one give (2 * 3 + 6 * 1) / 4 = 3.
            merged[k] = (centroid[a][k] * sa + centroid[b][k] * sb) / (sa + sb);
        }
        centroid[a] = std::move(merged);
        // Items of b are relabelled and copied before its member list is cleared. The merged
        // cluster keeps slot a, the lower index, so a slot's number stays that of its first item.
        for (std::size_t item : members[b]) assignment[item] = static_cast<std::int64_t>(a);
        members[a].insert(members[a].end(), members[b].begin(), members[b].end());
        members[b].clear();
        active[b] = false;
        --remaining;
        // Only distances to a have changed. Those of b go stale, but the search skips inactive
        // slots.
        for (std::size_t k = 0; k < n; ++k) {
            if (!active[k] || k == a) continue;
            distance[a * n + k] = distance[k * n + a] = cosineDistance(centroid[a], centroid[k]);
        }
    }
    Clustering out;
    // Closes the gaps left by merged slots. If items 0 and 2 of four merged, slots 0, 1, 3 get
    // labels 0, 1, 2 and the assignment 0, 1, 0, 3 becomes 0, 1, 0, 2.
    std::vector<std::int64_t> label(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!active[i]) continue;
        label[i] = static_cast<std::int64_t>(out.centroids.size());
        out.centroids.push_back(centroid[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        out.clusterAssignment.push_back(label[static_cast<std::size_t>(assignment[i])]);
    }
    return out;
}

}  // namespace DiarizationHelpers

}  // namespace ZadidiRIR
