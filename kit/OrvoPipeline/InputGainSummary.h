#pragma once
// The report every level stage gives at the end of a track. InputGain and
// SpeechLeveller name it as their Summary.

#include <optional>

namespace OrvoPipeline {

struct InputGainSummary {
    // Seconds from the stage's first sample at which the gain first rose.
    std::optional<double> engagedAtSeconds;
    double finalGainDB = 0;
    double maxGainDB = 0;
    // The last measured speech level in dBFS.
    std::optional<double> speechLevelDB;

    friend bool operator==(const InputGainSummary&, const InputGainSummary&) = default;
};

}  // namespace OrvoPipeline
