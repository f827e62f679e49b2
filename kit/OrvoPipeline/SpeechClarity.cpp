/*
 * Cuts the samples into whole frames, measures each in dB, sorts the finite levels and subtracts a
 * low quantile from a high one.
 */
#include "OrvoPipeline/SpeechClarity.h"

#include "Error/ProgrammingError.h"
#include "OrvoPipeline/FrameLevel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OrvoPipeline::SpeechClarity {

double dB(std::span<const float> samples, int frame) {
    platform::precondition(frame > 0, "SpeechClarity: frame length must be positive");
    const std::size_t length = static_cast<std::size_t>(frame);
    const std::size_t frames = samples.size() / length;
    std::vector<double> levels;
    levels.reserve(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const double level = frameLevelDB(samples.subspan(f * length, length));
        // An infinite level could make the spread infinite, and NaN would break the ordering
        // std::sort relies on.
        if (std::isfinite(level)) levels.push_back(level);
    }
    const std::size_t n = levels.size();
    if (n < 10) return 0;
    std::sort(levels.begin(), levels.end());
    // The index rounds down: ten levels give 8 (from 8.55) for 0.95 and 0 (from 0.9) for 0.1.
    auto at = [&](double p) {
        const auto index = static_cast<std::size_t>(p * static_cast<double>(n - 1));
        return levels[std::min(n - 1, index)];
    };
    return at(0.95) - at(0.1);
}

}  // namespace OrvoPipeline::SpeechClarity
