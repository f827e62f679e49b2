#pragma once
// Whether a recording may start now, must wait for the speech models, or
// cannot start; and the one start that waits. Pure values: the application
// model owns the live ones.

#include "OrvoAnalytics/AnalyticsEvent.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <string>
#include <utility>

namespace OrvoUI::Model {

using RecordingTrigger = OrvoAnalytics::AnalyticsEvent::RecordingTrigger;

struct StartAvailability {
    enum class Kind { now, whenReady, blocked };

    Kind kind = Kind::now;
    std::string reason;  // shown while waiting, or why no start is possible; empty for `now`

    static StartAvailability now() { return {Kind::now, {}}; }
    static StartAvailability whenReady(std::string reason) {
        return {Kind::whenReady, std::move(reason)};
    }
    static StartAvailability blocked(std::string reason) {
        return {Kind::blocked, std::move(reason)};
    }

    // `sample`: the app runs on sample data and does not enforce readiness.
    static StartAvailability evaluate(const SpeechModelState& speech, bool sample);

    bool operator==(const StartAvailability&) const = default;
};

// A start that waits for the speech models; the trigger is handed back
// unchanged when the recording begins.
struct PendingStart {
    RecordingTrigger trigger = RecordingTrigger::manual;
    std::string reason;

    bool operator==(const PendingStart&) const = default;
};

}  // namespace OrvoUI::Model
