/*
 * Measures the level of each whole frame, sorts the levels and returns the one four fifths of the
 * way up.
 */
#include "OrvoPipeline/SpeechLevel.h"

#include "Error/ProgrammingError.h"
#include "OrvoPipeline/FrameLevel.h"

#include <algorithm>
#include <vector>

namespace OrvoPipeline::SpeechLevel {

double dBFS(std::span<const float> samples, int frame) {
    // Taking short input here leaves at least one whole frame below, so levels.size() - 1 cannot
    // wrap around.
    if (frame > 0 && samples.size() < static_cast<std::size_t>(frame)) {
        return samples.empty() ? -120.0 : frameLevelDB(samples);
    }
    platform::precondition(frame > 0, "SpeechLevel: frame length must be positive");
    const auto length = static_cast<std::size_t>(frame);
    std::vector<double> levels;
    levels.reserve(samples.size() / length);
    for (std::size_t start = 0; start + length <= samples.size(); start += length) {
        levels.push_back(frameLevelDB(samples.subspan(start, length)));
    }
    std::sort(levels.begin(), levels.end());
    const std::size_t last = levels.size() - 1;
    // The index rounds down: 8 levels give 0.8 * 7 = 5.6, so element 5.
    return levels[std::min(last, static_cast<std::size_t>(0.8 * static_cast<double>(last)))];
}

}  // namespace OrvoPipeline::SpeechLevel
