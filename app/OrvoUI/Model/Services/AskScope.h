#pragma once
// What a question covers, and the fixed catch-up prompts of a recording.

#include "OrvoUI/Model/RawValues.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

struct AskScope {
    enum class Kind { meeting, folder, live, allMeetings };

    Kind kind = Kind::allMeetings;
    std::string id{};  // the meeting or folder id; empty for the other kinds

    static AskScope meeting(std::string meetingID) { return {Kind::meeting, std::move(meetingID)}; }
    static AskScope folder(std::string folderID) { return {Kind::folder, std::move(folderID)}; }
    static AskScope live() { return {Kind::live, {}}; }
    static AskScope allMeetings() { return {Kind::allMeetings, {}}; }

    bool isAcrossMeetings() const { return kind == Kind::folder || kind == Kind::allMeetings; }

    bool operator==(const AskScope&) const = default;
};

// The catch-up prompts offered during a recording.
enum class CatchUpPrompt { miss, sum, person, oq, draft };

constexpr auto rawValueTable(CatchUpPrompt) {
    return platform::rawValues<CatchUpPrompt>({
        {CatchUpPrompt::miss, "miss"},
        {CatchUpPrompt::sum, "sum"},
        {CatchUpPrompt::person, "person"},
        {CatchUpPrompt::oq, "oq"},
        {CatchUpPrompt::draft, "draft"},
    });
}

struct PromptLabel {
    CatchUpPrompt prompt;
    std::string_view label;
};

// The chip text of each prompt, which is also the question it asks; the
// sample library and the real one read the same list.
inline constexpr std::array<PromptLabel, 5> promptLabels{{
    {CatchUpPrompt::miss, "What did I miss (last 5 min)?"},
    {CatchUpPrompt::sum, "Summarize so far"},
    {CatchUpPrompt::person, "What did Marek say about\u2026"},
    {CatchUpPrompt::oq, "List open questions"},
    {CatchUpPrompt::draft, "Draft a reply"},
}};

// The first label listed for the prompt, else its raw value.
constexpr std::string_view questionText(CatchUpPrompt prompt) {
    for (const auto& entry : promptLabels) {
        if (entry.prompt == prompt) return entry.label;
    }
    return rawValue(prompt);
}

}  // namespace OrvoUI::Model

template <>
struct std::hash<OrvoUI::Model::AskScope> {
    std::size_t operator()(const OrvoUI::Model::AskScope& scope) const noexcept {
        return std::hash<std::string>{}(scope.id) * 31 + static_cast<std::size_t>(scope.kind);
    }
};
