#pragma once
// The state of a meeting's summary job: running, or failed with the error the
// screens show. A meeting without a status has no job and no failure.

#include "OrvoUI/Model/AIServiceError.h"

#include <optional>
#include <utility>

namespace OrvoUI::Model {

struct AIJobStatus {
    static AIJobStatus generating() { return AIJobStatus{}; }
    static AIJobStatus failed(AIServiceError error) { return AIJobStatus{std::move(error)}; }

    bool isGenerating() const { return !failure; }

    // None while generating.
    std::optional<AIServiceError> failure{};

    bool operator==(const AIJobStatus&) const = default;
};

}  // namespace OrvoUI::Model
