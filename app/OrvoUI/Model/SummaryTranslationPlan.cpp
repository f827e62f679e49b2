/*
 * Splits a document at "\n" and walks its lines once, in order, adding exactly one entry to output
 * for each, so that a line's index is also its index in output. A line to translate becomes its
 * prefix and the marker, and its sentences are queued in steps; other lines are copied as they
 * are. The only state carried from line to line is the fence that is open.
 */
#include "OrvoUI/Model/SummaryTranslationPlan.h"

#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryTranslationDraft.h"
#include "OrvoUI/Model/UnicodeText.h"

#include <optional>

namespace OrvoUI::Model {
namespace {

// Spaces of every kind and tabs; line breaks are not trimmed.
bool isTrimmed(std::string_view character) {
    // The first scalar decides for the whole grapheme, so a space with a combining mark counts as
    // a space.
    const char32_t c = unicode::firstScalar(character);
    return c == U'\t' || unicode::isSpaceSeparator(c);
}

std::string_view trimmedLine(std::string_view line) {
    const std::vector<std::string_view> characters = unicode::graphemes(line);
    std::size_t first = 0;
    std::size_t last = characters.size();
    while (first < last && isTrimmed(characters[first])) ++first;
    while (last > first && isTrimmed(characters[last - 1])) --last;
    // A line of nothing but blanks has no first character to measure from, so it must leave before
    // the pointer arithmetic below.
    if (first == last) return {};
    const std::size_t begin = static_cast<std::size_t>(characters[first].data() - line.data());
    const std::size_t end = static_cast<std::size_t>(characters[last - 1].data() - line.data()) +
                            characters[last - 1].size();
    return line.substr(begin, end - begin);
}

// "```" or "~~~" when the trimmed line opens or closes a fence.
std::optional<std::string_view> fenceMarker(std::string_view trimmed) {
    if (trimmed.starts_with("```") || trimmed.starts_with("~~~")) return trimmed.substr(0, 3);
    return std::nullopt;
}

}  // namespace

// A trailing "\n" gives a last empty line: "a\n" becomes "a" and "". Joining the result with "\n"
// therefore restores the document exactly.
std::vector<std::string> SummaryTranslationPlan::lines(std::string_view document) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = document.find('\n', start);
        if (end == std::string_view::npos) {
            result.emplace_back(document.substr(start));
            return result;
        }
        result.emplace_back(document.substr(start, end - start));
        start = end + 1;
    }
}

// Everything after the leading white space is optional in the pattern: "- [ ] Call" gives "- [ ]
// ", while "  Call" gives just its two spaces.
std::string SummaryTranslationPlan::prefix(std::string_view line) {
    // \s is Unicode white space here, line breaks included.
    static const unicode::Regex pattern(
        R"(^\s*(?:#{1,6}\s+|(?:[-*+]|\d+[.)])\s+(?:\[[ xX]\]\s+)?|>\s*)?)");
    return std::string(line.substr(0, pattern.prefixLength(line).value_or(0)));
}

SummaryTranslationPlan::SummaryTranslationPlan(std::string_view document, std::string_view target,
                                               const Language& language) {
    std::optional<std::string> openFence;
    const std::vector<std::string> documentLines = lines(document);
    output.reserve(documentLines.size());
    for (std::size_t i = 0; i < documentLines.size(); ++i) {
        const std::string& line = documentLines[i];
        const std::string_view trimmed = trimmedLine(line);
        if (const auto marker = fenceMarker(trimmed)) {
            if (!openFence) {
                // The marker is remembered because only the same kind closes the block: "~~~"
                // inside a "```" block is code. A fence that is never closed leaves the rest of
                // the document untranslated.
                openFence = std::string(*marker);
            } else if (*openFence == *marker) {
                openFence.reset();
            }
            output.push_back(line);
            continue;
        }
        // The indent is tested on the whole line, since trimming has already taken it off the
        // other view.
        if (trimmed.empty() || openFence || line.starts_with("    ")) {
            output.push_back(line);
            continue;
        }
        std::string linePrefix = prefix(line);
        const std::string_view body = std::string_view(line).substr(linePrefix.size());
        std::vector<std::string> pieces;
        std::string source;
        if (!body.empty()) {
            source = language ? language(body) : "en";
            if (source != target) pieces = SummaryDocument::translationSentences(body, source);
        }
        // Pieces are empty for a prefix without a body, for a body already in the target language,
        // and when the splitter returns nothing. Copying here keeps output in step with the
        // document.
        if (pieces.empty()) {
            output.push_back(line);
            continue;
        }
        output.push_back(linePrefix + std::string(SummaryTranslationDraft::pendingMarker));
        // Steps of one line share its index and prefix: a body of three sentences adds three steps
        // but a single output entry.
        for (std::string& piece : pieces) {
            steps.push_back(
                Step{static_cast<std::int64_t>(i), linePrefix, std::move(piece), source});
        }
    }
}

}  // namespace OrvoUI::Model
