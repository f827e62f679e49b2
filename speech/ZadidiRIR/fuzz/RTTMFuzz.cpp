// Feeds arbitrary text to the RTTM reader. Besides crashes and sanitizer
// reports, it checks that the turns read are sorted with ids 0, 1, … without a
// gap, and that scoring the turns against themselves
// with optimal mapping finds no error.

#include "ZadidiRIR/DiarizationErrorRate.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

using namespace ZadidiRIR;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto segments = parseRTTM(std::string_view(reinterpret_cast<const char*>(data), size));
    std::set<std::int64_t> ids;
    bool scorable = true;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        ids.insert(s.speakerId);
        if (i > 0 && s.startTime < segments[i - 1].startTime) std::abort();
        // Plain decimals may still overflow to infinity or be negative.
        scorable = scorable && std::isfinite(s.startTime) && std::isfinite(s.endTime) &&
                   s.startTime >= 0 && s.endTime >= s.startTime && s.endTime < 100.0f;
    }
    // Ids 0, 1, … without a gap.
    if (!ids.empty() && (*ids.begin() != 0 || *ids.rbegin() != std::int64_t(ids.size()) - 1)) {
        std::abort();
    }
    (void)formatRTTM(toRTTM(segments, "fuzz"));
    if (scorable) {
        if (computeDERWithOptimalMapping(segments, segments, 0.0f, 0.01f).der() != 0.0f) {
            std::abort();
        }
    }
    return 0;
}
