#pragma once
// How the microphone track's speakers are decided at the end of a recording:
// the settings the runner carries and its front-end plan reads.

#include <array>
#include <optional>
#include <string_view>

namespace OrvoPipeline::MicSpeakers {

enum class Mode {
    meOnly,          // every microphone line is the user
    diarize,         // the user and room speakers are told apart
    dropBackground,  // as diarize, and quiet room lines are marked as background
};

inline constexpr std::array<Mode, 3> allModes = {Mode::meOnly, Mode::diarize, Mode::dropBackground};

constexpr std::string_view rawValue(Mode mode) {
    switch (mode) {
        case Mode::meOnly:
            return "me-only";
        case Mode::diarize:
            return "diarize";
        case Mode::dropBackground:
            return "drop-background";
    }
    return "";
}

constexpr std::optional<Mode> modeFromRawValue(std::string_view raw) {
    for (Mode mode : allModes) {
        if (rawValue(mode) == raw) return mode;
    }
    return std::nullopt;
}

struct Config {
    Mode mode = Mode::meOnly;
    double backgroundDropDB = 12;
    double minMeShare = 0.1;
    double minLineOverlap = 0.5;

    friend bool operator==(const Config&, const Config&) = default;
};

}  // namespace OrvoPipeline::MicSpeakers
