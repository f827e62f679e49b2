/*
 * Trims a lagging stage's output to line up with its input: latency 100 and a first block of 160
 * hand on 60 samples.
 */
#include "OrvoPipeline/LatencyCompensator.h"

#include <algorithm>

namespace OrvoPipeline {

std::vector<float> LatencyCompensator::emit(std::span<const float> output) {
    const auto n = static_cast<std::int64_t>(output.size());
    const std::int64_t earlier = produced_;
    produced_ += n;
    std::int64_t skip = latency_ - earlier;
    if (skip >= n) return {};
    skip = std::max<std::int64_t>(skip, 0);
    if (n == 0) return {};
    // Caps the total at what was consumed, so a flush with 160 silent samples while 100 are owed
    // returns just 100.
    const std::int64_t allowance = std::max<std::int64_t>(consumed_ - emitted_, 0);
    const std::int64_t endIndex = std::min(skip + allowance, n);
    if (endIndex <= skip) return {};
    emitted_ += endIndex - skip;
    return std::vector<float>(output.begin() + skip, output.begin() + endIndex);
}

}  // namespace OrvoPipeline
