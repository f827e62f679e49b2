#pragma once
// Makes the aligner's raw timestamp classes, which may go backwards, a
// non-decreasing sequence: one longest strictly increasing subsequence is kept
// as anchors and every other position is rebuilt from its neighbouring anchors.

#include <cstdint>
#include <vector>

namespace Qwen3ASR::TimestampCorrection {

// Same length, never decreasing; anchor positions keep their values.
std::vector<std::int64_t> enforceMonotonicity(const std::vector<std::int64_t>& values);

// Ascending positions of one longest strictly increasing subsequence (of
// equal values, the later position).
std::vector<std::size_t> longestIncreasingSubsequencePositions(
    const std::vector<std::int64_t>& values);

}  // namespace Qwen3ASR::TimestampCorrection
