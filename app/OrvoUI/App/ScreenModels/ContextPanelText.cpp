/*
 * Words the context panel: its headline, progress lines, item and proposal details, token
 * estimates, picture offer and note counter, and the patterns for picking files. The functions
 * build their text from their arguments and keep no state. Lengths shown as characters or turned
 * into tokens count what a reader sees as one character, while file sizes are in bytes.
 */
#include "OrvoUI/App/ScreenModels/ContextPanelText.h"

#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::App::ContextPanelText {

namespace {

using Model::AttachedContext;
namespace CountFormat = Model::CountFormat;

// Adds a plain "s" for every count but 1, giving "0 files", "1 file", "2 files", so it suits only
// words with a regular plural.
std::string plural(std::int64_t count, std::string_view word) {
    std::string text = std::to_string(count) + " " + std::string(word);
    if (count != 1) text += "s";
    return text;
}

}  // namespace

std::string headline(bool recording, bool hasItems) {
    if (recording) return hasItems ? "Used from now on" : "Material for the AI, used from now on";
    return hasItems ? "Used by the next recording"
                    : "Material for the AI, used by the next recording";
}

std::string readingText(std::int64_t files) {
    return "Reading " + plural(files, "file") + " on this computer\u2026";
}

std::string discoveringText(std::string_view folder) {
    return "Reading \u201c" + std::string(folder) + "\u201d and its subfolders\u2026";
}

// The bytes are those of the item's text as held. A file with 2048 of them shows a byte size, one
// with 500 shows its characters, and a note shows characters at any length.
std::string sizeText(const AttachedContext::Item& item) {
    const auto bytes = static_cast<std::int64_t>(item.text.size());
    if (item.kind == AttachedContext::Kind::file && bytes >= 1024) return CountFormat::bytes(bytes);
    return std::to_string(item.characters()) + " characters";
}

std::string metaLine(const AttachedContext::Item& item) {
    const std::string origin =
        item.origin ? *item.origin : (item.kind == AttachedContext::Kind::file ? "File" : "Note");
    return origin + " \u00b7 " + sizeText(item);
}

// Empty when no item is switched on. Otherwise the included items are digested within the request
// budget and the estimate is taken from that digest, so it tells what a request carries rather
// than how long the items are.
std::string footer(const std::vector<AttachedContext::Item>& items) {
    std::vector<AttachedContext::Item> included;
    std::copy_if(items.begin(), items.end(), std::back_inserter(included),
                 [](const AttachedContext::Item& item) { return item.included; });
    if (included.empty()) return {};
    const std::string digest = AttachedContext::digest(included, requestBudget);
    const auto tokens = AttachedContext::estimatedTokens(
        static_cast<std::int64_t>(platform::text::graphemeCount(digest)));
    // The ceiling counts four characters to a token: a budget of 8000 would give 2000.
    return "Each AI request carries about " + CountFormat::compact(tokens) +
           " tokens of it (never more than " + CountFormat::compact(requestBudget / 4) +
           " tokens), squeezed and with emails and numbers redacted. Only while AI is on. "
           "Items you switch off are left out.";
}

std::string proposalTitle(std::string_view folder) {
    return "Found in \u201c" + std::string(folder) + "\u201d";
}

std::string proposalFileMeta(const Model::ContextProposal::File& file) {
    return file.path + " \u00b7 " + CountFormat::bytes(file.bytes);
}

std::string leftOutNote(std::int64_t leftOut, bool stoppedEarly) {
    if (leftOut <= 0 && !stoppedEarly) return {};
    std::string note = std::to_string(leftOut) + " more files were left out";
    if (stoppedEarly) note += " and the folder was too big to read to the end";
    return note + ".";
}

// Estimated from the raw character count, with no digest made, so it can be far above the figure
// in footer().
std::string reviewEstimate(std::int64_t characters) {
    return "About " + CountFormat::compact(AttachedContext::estimatedTokens(characters)) +
           " tokens before squeezing";
}

std::string addButtonLabel(std::int64_t chosen) {
    return "Add " + plural(chosen, "file");
}

std::string pictureTitle(std::int64_t offers) {
    return plural(offers, "picture") + " without text";
}

std::string pictureExplanation(std::int64_t offers) {
    const bool one = offers == 1;
    const std::string it = one ? "it" : "them";
    return "No words to read in " + it + ". The AI can describe " + it +
           " so the summary can use what " + (one ? "it shows" : "they show") +
           ". That sends the picture itself, shrunk, and uses about 2k tokens each. Faces and "
           "names are not guessed.";
}

// Counts graphemes, not bytes: an "e" followed by a combining accent is one character. The counter
// and the save check share it, so they agree on when a note is full.
std::int64_t noteCharacters(std::string_view text) {
    return static_cast<std::int64_t>(platform::text::graphemeCount(text));
}

std::string noteCounter(std::string_view text) {
    return std::to_string(noteCharacters(text)) + " of " +
           std::to_string(AttachedContext::maxNoteCharacters);
}

// A note of white space alone can't be saved. The limit itself is allowed, and it is held against
// the untrimmed text, so spaces at the ends count.
bool noteSavable(std::string_view text) {
    return !platform::text::trimmedWhiteSpace(text).empty() &&
           noteCharacters(text) <= AttachedContext::maxNoteCharacters;
}

// Sorting gives the patterns a fixed order whatever order the extensions come in. Each is listed
// as it stands and in capitals, "*.pdf" then "*.PDF", for file systems that tell case apart; a
// mixed "*.Pdf" is not added.
std::vector<std::string> fileNamePatterns() {
    std::vector<std::string> extensions(Model::FileToText::supportedExtensions().begin(),
                                        Model::FileToText::supportedExtensions().end());
    std::sort(extensions.begin(), extensions.end());
    std::vector<std::string> patterns;
    for (const std::string& extension : extensions) {
        patterns.push_back("*." + extension);
        patterns.push_back("*." + platform::text::uppercased(extension));
    }
    return patterns;
}

}  // namespace OrvoUI::App::ContextPanelText
