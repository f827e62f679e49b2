#pragma once
// The records a live recording hands out: its state, the line still being
// recognised, its input levels and the condition banner of the live screen.

#include "OrvoUI/Model/RawValues.h"

#include <string>

namespace OrvoUI::Model {

enum class LiveState { idle, recording, paused };

struct PartialLine {
    std::string speakerID{};
    std::string time{};  // formatClock of the line's start
    std::string text{};  // the words recognised so far

    bool operator==(const PartialLine&) const = default;
};

// Input levels 0…1 of the microphone and of the system audio.
struct InputLevels {
    double me = 0;
    double others = 0;

    bool operator==(const InputLevels&) const = default;
};

// lowDiskSpace and writeFailed: the library's disk is filling, or a write
// of the recording failed and stopped it. nothingRecorded: neither the
// microphone nor the system audio sends audio while the recording runs.
enum class LiveBannerKind {
    echo,
    silent,
    memory,
    long_,
    offline,
    modelMissing,
    micDenied,
    lowDiskSpace,
    writeFailed,
    nothingRecorded,
};

constexpr auto rawValueTable(LiveBannerKind) {
    return platform::rawValues<LiveBannerKind>({
        {LiveBannerKind::echo, "echo"},
        {LiveBannerKind::silent, "silent"},
        {LiveBannerKind::memory, "memory"},
        {LiveBannerKind::long_, "long"},
        {LiveBannerKind::offline, "offline"},
        {LiveBannerKind::modelMissing, "modelMissing"},
        {LiveBannerKind::micDenied, "micDenied"},
        {LiveBannerKind::lowDiskSpace, "lowDiskSpace"},
        {LiveBannerKind::writeFailed, "writeFailed"},
        {LiveBannerKind::nothingRecorded, "nothingRecorded"},
    });
}

// What the capture condition behind the current banner says about this
// machine: it takes the place of the banner's fixed title and body.
struct LiveBannerText {
    std::string title{};
    std::string body{};

    bool operator==(const LiveBannerText&) const = default;
};

}  // namespace OrvoUI::Model
