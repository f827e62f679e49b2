#pragma once
// One question of the Ask screen, a meeting's chat or the live screen: what
// was asked, what it covers and, later, its answer or why none came. Pending
// while it has neither. Also the Ask screen's two modes.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Services/Answer.h"
#include "OrvoUI/Model/Services/AskScope.h"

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

// Whether the Ask screen answers questions or hands goals to the agent.
enum class AskMode { ask, agent };

constexpr auto rawValueTable(AskMode) {
    return platform::rawValues<AskMode>({
        {AskMode::ask, "ask"},
        {AskMode::agent, "agent"},
    });
}

}  // namespace OrvoUI::Model
