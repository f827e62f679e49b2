#pragma once
// What one live summary update returns, and the live summary's status.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/RawValues.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

enum class LiveSummaryState { ok, offline, off, error, budget, waiting };

constexpr auto rawValueTable(LiveSummaryState) {
    return platform::rawValues<LiveSummaryState>({
        {LiveSummaryState::ok, "ok"},
        {LiveSummaryState::offline, "offline"},
        {LiveSummaryState::off, "off"},
        {LiveSummaryState::error, "error"},
        {LiveSummaryState::budget, "budget"},
        {LiveSummaryState::waiting, "waiting"},
    });
}

struct LiveSummaryUpdate {
    std::vector<LiveSummarySection> sections;  // the whole outline after the update
    LiveSummaryState state = LiveSummaryState::waiting;
    std::optional<std::string> error;  // user text of a failure
    std::optional<AIFailureKind> failure;
    std::optional<double> retryAfter;  // seconds the service asked to wait

    bool operator==(const LiveSummaryUpdate&) const = default;
};

}  // namespace OrvoUI::Model
