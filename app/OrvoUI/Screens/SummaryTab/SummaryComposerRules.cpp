/*
 * Works out the composers' texts and checks as plain functions that keep no state between calls.
 * For the assistant, typed text is split into words to send and a mention query, and additions to
 * the caller's mention list are guarded. For the rewrite, an instruction is checked and its title
 * and counter are built.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryComposerRules.h"

#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Screens {

using Model::SummaryMention;

AssistantInstruction assistantInstruction(std::string_view text) {
    AssistantInstruction out;
    out.query = Model::MentionQuery::active(text);
    // For "Shorten this @bud" the query is "bud" and the words are "Shorten this"; "@bud" alone
    // leaves no words, so filled is false.
    const std::string before = Model::MentionQuery::removingActive(text);
    out.words = std::string(platform::text::trimmedWhiteSpace(before));
    out.filled = !out.words.empty();
    return out;
}

std::string assistantTitle(std::size_t selectedCharacters) {
    if (selectedCharacters == 0) return "Work on this summary";
    return "Work on selected text (" + std::to_string(selectedCharacters) + " characters)";
}

std::string assistantContextLine(std::size_t mentions) {
    if (mentions == 0) return "Uses this meeting";
    return "Uses this meeting and " + std::to_string(mentions) + " tagged";
}

bool addMention(std::vector<SummaryMention>& mentions, const SummaryMention& mention) {
    if (mentions.size() >= Model::MentionCatalog::maxMentions) return false;
    if (std::find(mentions.begin(), mentions.end(), mention) != mentions.end()) return false;
    mentions.push_back(mention);
    return true;
}

std::optional<SummaryMention> returnCompletion(const std::vector<Model::MentionOption>& options,
                                               std::string_view text) {
    // A picker opened by its button has options but no active mention, so Return completes nothing
    // there.
    if (!Model::MentionQuery::active(text)) return std::nullopt;
    const auto first = std::find_if(options.begin(), options.end(),
                                    [](const Model::MentionOption& o) { return o.available; });
    if (first == options.end()) return std::nullopt;
    return first->mention;
}

std::vector<std::filesystem::path> mentionableFiles(
    const std::vector<std::filesystem::path>& chosen) {
    std::vector<std::filesystem::path> out;
    for (const std::filesystem::path& path : chosen) {
        // Repeated paths pass through; equal mentions are refused later by addMention.
        if (Model::MentionFiles::isText(path)) out.push_back(path);
    }
    return out;
}

bool rewriteInstructionValid(std::string_view instruction) {
    if (platform::text::trimmedWhiteSpace(instruction).empty()) return false;
    if (instruction.find('\0') != std::string_view::npos) return false;
    // Blankness is judged on trimmed text but length on the text as typed: 1,999 letters and two
    // trailing spaces count 2,001 and fail, while exactly 2,000 passes.
    return platform::text::graphemeCount(instruction) <= rewriteCharacters;
}

std::string rewriteTitle(bool part, Model::WebSummaryLayout layout) {
    if (part) return "Change the selected part";
    // This initial name also serves a value outside the four cases. The layout is not consulted
    // when a part is selected.
    const char* name = "Brief";
    switch (layout) {
        case Model::WebSummaryLayout::brief:
            name = "Brief";
            break;
        case Model::WebSummaryLayout::report:
            name = "Report";
            break;
        case Model::WebSummaryLayout::dashboard:
            name = "Dashboard";
            break;
        case Model::WebSummaryLayout::free:
            name = "Free layout";
            break;
    }
    return std::string("Rewrite the ") + name + " page";
}

std::string rewriteCounter(std::string_view instruction) {
    // The limit is written out as text here, so it must be changed together with
    // rewriteCharacters.
    return std::to_string(platform::text::graphemeCount(instruction)) + " / 2,000";
}

}  // namespace OrvoUI::Screens
