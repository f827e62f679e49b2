/*
 * Repairs a sequence of timestamps that should rise but may jump back. The subsequence search
 * picks the positions to trust as anchors, and enforceMonotonicity rebuilds the others from the
 * anchors on either side, by copying across short gaps and by interpolating across longer ones.
 */
#include "Qwen3ASR/TimestampCorrection.h"

#include <algorithm>
#include <cmath>

namespace Qwen3ASR::TimestampCorrection {

// tailValues[k] is the smallest value that ends an increasing run of length k + 1, so it stays
// sorted and can be searched by bisection. For 1, 5, 3, 4 it ends as 1, 3, 4, and the positions
// are 0, 2, 3.
std::vector<std::size_t> longestIncreasingSubsequencePositions(
    const std::vector<std::int64_t>& values) {
    if (values.empty()) return {};
    std::vector<std::int64_t> tailValues;
    std::vector<std::size_t> tailPositions;
    std::vector<std::ptrdiff_t> parent(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int64_t v = values[i];
        // lower_bound makes an equal value replace its tail instead of extending the run, which
        // keeps the run strictly increasing.
        const std::size_t lo = static_cast<std::size_t>(
            std::lower_bound(tailValues.begin(), tailValues.end(), v) - tailValues.begin());
        if (lo == tailValues.size()) {
            tailValues.push_back(v);
            tailPositions.push_back(i);
        } else {
            tailValues[lo] = v;
            tailPositions[lo] = i;
        }
        // Links to the tail one shorter as it stands now; later replacements of that tail do not
        // disturb the chain.
        parent[i] = lo >= 1 ? static_cast<std::ptrdiff_t>(tailPositions[lo - 1]) : -1;
    }
    std::vector<std::size_t> positions;
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(tailPositions.back()); at != -1;
         at = parent[static_cast<std::size_t>(at)]) {
        positions.push_back(static_cast<std::size_t>(at));
    }
    std::reverse(positions.begin(), positions.end());
    return positions;
}

std::vector<std::int64_t> enforceMonotonicity(const std::vector<std::int64_t>& values) {
    if (values.size() < 2) return values;
    const std::vector<std::size_t> anchors = longestIncreasingSubsequencePositions(values);
    if (anchors.size() == values.size()) return values;
    std::vector<std::int64_t> result = values;
    std::size_t nextAnchor = 0;  // index into anchors of the first anchor at or after i
    for (std::size_t i = 0; i < values.size(); ++i) {
        while (nextAnchor < anchors.size() && anchors[nextAnchor] < i) ++nextAnchor;
        if (nextAnchor < anchors.size() && anchors[nextAnchor] == i) continue;
        const bool hasNext = nextAnchor < anchors.size();
        const bool hasPrev = nextAnchor > 0;
        // Anchors are never empty here, so without an earlier anchor there must be a later one to
        // copy.
        if (!hasPrev) {
            result[i] = values[anchors[nextAnchor]];
            continue;
        }
        const std::size_t prev = anchors[nextAnchor - 1];
        if (!hasNext) {
            result[i] = values[prev];
            continue;
        }
        const std::size_t next = anchors[nextAnchor];
        const std::size_t gap = next - prev;
        if (gap <= 3) {
            // A tie goes to the earlier anchor: 10, 50, 20, 30 becomes 10, 10, 20, 30.
            result[i] = next - i < i - prev ? values[next] : values[prev];
        } else {
            // Across 10, 90, 80, 70, 20, 30 the anchors 10 and 20 lie four apart, and the steps
            // 2.5, 5 and 7.5 are truncated to give 12, 15 and 17.
            const float fraction = static_cast<float>(i - prev) / static_cast<float>(gap);
            const float step = fraction * static_cast<float>(values[next] - values[prev]);
            result[i] = values[prev] + static_cast<std::int64_t>(std::trunc(step));
        }
    }
    for (std::size_t j = 1; j < result.size(); ++j) result[j] = std::max(result[j], result[j - 1]);
    return result;
}

}  // namespace Qwen3ASR::TimestampCorrection
