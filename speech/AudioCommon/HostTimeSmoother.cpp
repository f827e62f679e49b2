#include "AudioCommon/HostTimeSmoother.h"

#include <algorithm>
#include <cmath>

namespace AudioCommon {

std::uint64_t HostTimeSmoother::stamp(std::uint64_t rawFirstSampleNs, std::size_t frames,
                                      double rate) {
    const double raw = static_cast<double>(rawFirstSampleNs);
    double start = raw;
    if (next_ && std::abs(raw - *next_) <= toleranceNs_) {
        start = *next_;
    } else if (next_ && raw < *next_) {
        // Running ahead: ease back instead of jumping, so a block never
        // starts before the one delivered just before it.
        start = std::max({raw, *next_ - kMaxBackwardStepNs, *previousStart_ + 1});
        ++anchors_;
    } else {
        ++anchors_;  // a gap, or the first block: take the estimate
    }
    previousStart_ = start;
    next_ = start + static_cast<double>(frames) / rate * 1e9;
    return static_cast<std::uint64_t>(std::llround(start));
}

}  // namespace AudioCommon
