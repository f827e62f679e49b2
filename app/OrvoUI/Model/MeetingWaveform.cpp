/*
 * Reduces the peaks to a requested number of bars, giving each the largest peak of its stretch and
 * the speaker at its start.
 */
#include "OrvoUI/Model/MeetingWaveform.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model {

std::vector<WaveBar> MeetingWaveform::bars(
    std::int64_t count, const std::function<std::optional<std::string>(double)>& speakerAt) const {
    std::vector<WaveBar> result;
    const auto n = static_cast<std::int64_t>(peaks.size());
    if (count <= 0 || n == 0) return result;
    result.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        // Wide products: peaks × bars stays far inside 128 bits.
        const auto start = static_cast<std::int64_t>(static_cast<__int128>(n) * i / count);
        std::int64_t end = static_cast<std::int64_t>(static_cast<__int128>(n) * (i + 1) / count);
        // With more bars than peaks a stretch can be empty, so it is widened to one peak: 2 peaks
        // in 4 bars use peaks 0, 0, 1, 1. With 5 peaks in 2 bars the stretches are 0–1 and 2–4.
        end = std::min(std::max(end, start + 1), n);
        double peak = peaks[static_cast<std::size_t>(start)];
        for (std::int64_t p = start + 1; p < end; ++p) {
            // A NaN peak never wins, and a NaN first peak gives way to any number.
            const double value = peaks[static_cast<std::size_t>(p)];
            if (value > peak || (std::isnan(peak) && !std::isnan(value))) peak = value;
        }
        // A negative or NaN peak fails the comparison and gets the lowest height; a peak of 0.5
        // gives 0.54.
        const double height = peak >= 0 ? 0.12 + 0.84 * std::min(peak, 1.0) : 0.12;
        const double x = static_cast<double>(i) / static_cast<double>(count);
        std::optional<std::string> speaker =
            speakerAt ? speakerAt(durationSeconds * x) : std::nullopt;
        result.push_back({height, speaker.value_or(std::string()), x});
    }
    return result;
}

}  // namespace OrvoUI::Model
