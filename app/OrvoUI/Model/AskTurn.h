#pragma once
// One question of the Ask screen or a meeting's chat: what was asked, what it
// covers and, later, its answer or why none came. Pending while it has
// neither.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Answer.h"
#include "OrvoUI/Model/AskScope.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Model {

struct AskTurn {
    std::int64_t id = 0;  // fixed at creation
    std::string question{};
    AskScope scope{};
    std::optional<Answer> answer{};
    std::optional<AIServiceError> error{};

    bool isGenerating() const { return !answer && !error; }

    bool operator==(const AskTurn&) const = default;
};

}  // namespace OrvoUI::Model
