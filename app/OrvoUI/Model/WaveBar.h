#pragma once
// One bar of a meeting's waveform, coloured by the speaker at its time.

#include <string>

namespace OrvoUI::Model {

struct WaveBar {
    double height = 0;        // fraction of the full height
    std::string speakerID{};  // empty when nobody was speaking
    double x = 0;             // position along the meeting, fraction from 0

    bool operator==(const WaveBar&) const = default;
};

}  // namespace OrvoUI::Model
