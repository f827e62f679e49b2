#pragma once
// A meeting's waveform for the player: one peak per equal stretch of the
// recording, reduced to a fixed number of bars coloured by speaker.

#include "OrvoUI/Model/WaveBar.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct MeetingWaveform {
    std::vector<double> peaks{};  // in time order, normally 0 to 1
    double durationSeconds = 0;

    // Exactly `count` bars (none for a count below 1 or no peaks); each covers
    // at least one peak and is as high as its largest, from 0.12 to 0.96.
    // `speakerAt` names the speaker at a time in seconds.
    std::vector<WaveBar> bars(
        std::int64_t count,
        const std::function<std::optional<std::string>(double)>& speakerAt) const;

    bool operator==(const MeetingWaveform&) const = default;
};

}  // namespace OrvoUI::Model
