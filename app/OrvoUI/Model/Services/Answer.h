#pragma once
// The reply to a question about one meeting or the library.

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/RawValues.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct Answer {
    // What the user did with the suggested note.
    enum class SuggestionState { open, confirmed, dismissed };

    std::string question{};
    std::string text{};
    std::vector<Citation> cites{};
    bool notInTranscript = false;             // the transcript does not hold the answer
    std::optional<std::string> suggestion{};  // proposed as a note of the meeting
    bool fromNotes = false;                   // answered from the meeting's saved notes
    SuggestionState suggestionState = SuggestionState::open;

    bool operator==(const Answer&) const = default;
};

constexpr auto rawValueTable(Answer::SuggestionState) {
    using S = Answer::SuggestionState;
    return platform::rawValues<S>({
        {S::open, "open"},
        {S::confirmed, "confirmed"},
        {S::dismissed, "dismissed"},
    });
}

}  // namespace OrvoUI::Model
