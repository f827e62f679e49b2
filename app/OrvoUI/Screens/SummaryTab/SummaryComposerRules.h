#pragma once
// The rules of the summary tab's two composers, apart from any view: the
// assistant's instruction (the words before a mention being typed), its
// title and context line, how a mention is added, what Return completes and
// which chosen files are taken; the web rewrite's checks, title and
// counter. Counts are of characters as people count them.

#include "OrvoUI/Model/MentionCatalog.h"
#include "OrvoUI/Model/SummaryMention.h"
#include "OrvoUI/Model/WebSummary.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens {

// The instruction of the assistant's text: what stands before the "@" of
// a mention being typed (the whole text without one), trimmed. Mentions
// alone never fill it.
struct AssistantInstruction {
    std::string words{};
    bool filled = false;
    // The text after the active "@" (empty right after it); none without.
    std::optional<std::string> query{};
};
AssistantInstruction assistantInstruction(std::string_view text);

// "Work on this summary", or "Work on selected text (42 characters)".
std::string assistantTitle(std::size_t selectedCharacters);
// "Uses this meeting", or "Uses this meeting and 2 tagged".
std::string assistantContextLine(std::size_t mentions);

// Adds `mention` at the end unless eight are held already or an equal one
// is; false when nothing changed.
bool addMention(std::vector<Model::SummaryMention>& mentions, const Model::SummaryMention& mention);

// Return in the assistant's field: the first available option, when a
// mention is being typed; none otherwise.
std::optional<Model::SummaryMention> returnCompletion(
    const std::vector<Model::MentionOption>& options, std::string_view text);

// The files of a chooser's answer that may be mentioned (plain text by
// their extension, in any letter case), in the chooser's order.
std::vector<std::filesystem::path> mentionableFiles(
    const std::vector<std::filesystem::path>& chosen);

inline constexpr std::size_t rewriteCharacters = 2000;

// Not blank, at most 2,000 characters as typed, and no NUL.
bool rewriteInstructionValid(std::string_view instruction);
// "Change the selected part", or "Rewrite the Free layout page".
std::string rewriteTitle(bool part, Model::WebSummaryLayout layout);
// "2001 / 2,000": the count as typed, past the limit too.
std::string rewriteCounter(std::string_view instruction);

}  // namespace OrvoUI::Screens
