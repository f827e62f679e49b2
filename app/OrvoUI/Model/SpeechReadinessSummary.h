#pragma once
// The sidebar's one-line readiness of the speech models, from the files on
// disk, the loaded state, a waiting start and a running recording.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ReadinessBadge.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

struct SpeechReadinessSummary {
    enum class Tone { ready, working, idle, problem };

    std::string text;
    Tone tone = Tone::idle;

    // `onDisk` is absent until the device status has measured the files.
    static SpeechReadinessSummary make(const std::optional<SpeechModelStatus>& onDisk,
                                       const SpeechModelState& loaded, bool pendingStart,
                                       bool recording);

    bool operator==(const SpeechReadinessSummary&) const = default;
};

ReadinessBadge::Tone badge(SpeechReadinessSummary::Tone tone);

}  // namespace OrvoUI::Model
