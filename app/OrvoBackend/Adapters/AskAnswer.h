#pragma once
// The result of a question over a meeting, the live recording or the library.

#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/Adapters/CitationResolver.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::Adapters {

struct AskAnswer {
    std::string question;  // as asked, trimmed (not redacted)
    API::ChatAnswer::Status status = API::ChatAnswer::Status::answered;
    std::string text;
    // Lines that were part of the request, in the order first cited.
    std::vector<ResolvedCitation> citations;
    // Only for "not_in_transcript".
    std::optional<std::string> suggestion;

    bool operator==(const AskAnswer&) const = default;
};

}  // namespace OrvoBackend::Adapters
