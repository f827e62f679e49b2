#pragma once
// The demo dataset's content of screens that have no service behind them on
// demo data: the Ask screen's answer, suggestions and history, a meeting's
// chat tab, the sidebar's smart folders and the person card's voice texts
// (SampleData.h has the dataset's rules; `upcoming` is there too).

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SmartFolder.h"

#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::SampleData {

// The question the Ask screen shows answered on demo data.
inline constexpr std::string_view askQuestion = "What did the client decide about document upload?";

// A point of that answer and where it came from ("<short title> · <time>").
struct AskPoint {
    std::string text{};
    std::string source{};

    bool operator==(const AskPoint&) const = default;
};

const std::vector<AskPoint>& askPoints();

// A question the empty Ask screen offers, with the scope it would ask in.
struct Suggestion {
    std::string question{};
    std::string scope{};

    bool operator==(const Suggestion&) const = default;
};

const std::vector<Suggestion>& askSuggestions();

// A row of the Ask screen's history: a past question, or a section header.
struct ChatHistoryEntry {
    std::string label{};
    bool header = false;

    bool operator==(const ChatHistoryEntry&) const = default;
};

const std::vector<ChatHistoryEntry>& chatHistory();
// The citations of a meeting chat tab's sample exchange.
const std::vector<Citation>& chatCites();

// The sidebar's five smart folders with fixed counts (not counted over
// `meetings`).
const std::vector<SmartFolder>& smartFolders();

// The explanation under a voice-profile state on the person card.
std::string voiceText(VoiceProfile state);

// A quoted line of a person's voice clips, with its source.
struct VoiceClip {
    std::string quote{};
    std::string source{};

    bool operator==(const VoiceClip&) const = default;
};

const std::vector<VoiceClip>& voiceClips();

}  // namespace OrvoUI::Model::SampleData
