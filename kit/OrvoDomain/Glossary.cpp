/*
 * Turns raw lines into a list of distinct terms and joins them into a context text of limited
 * length. Normalised forms serve for comparison alone; the stored terms keep their own spelling.
 */
#include "OrvoDomain/Glossary.h"

#include "OrvoDomain/UnicodeLines.h"

#include "Text/Text.h"

#include <unordered_set>

namespace OrvoDomain {

std::string Glossary::normalize(std::string_view s) {
    std::string text = platform::text::lowercased(platform::text::nfc(s));
    for (char& c : text) {
        if (c == '-' || c == '_') c = ' ';
    }
    std::string result;
    for (std::string_view piece : unicode::splitAtWhitespace(text)) {
        // The space goes in front of later pieces, so " Foo--BAR_x " gives "foo bar x" with
        // nothing at either end.
        if (!result.empty()) result += ' ';
        result += piece;
    }
    return result;
}

Glossary::Glossary(const std::vector<std::string>& rawTerms) {
    std::unordered_set<std::string> seen;
    for (const auto& raw : rawTerms) {
        std::string_view term = unicode::trimmed(raw);
        // Tested after trimming, so an indented "#" line is dropped as well.
        if (term.empty() || term.front() == '#') continue;
        if (!seen.insert(normalize(term)).second) continue;
        terms.emplace_back(term);
    }
}

Glossary Glossary::fromFileContents(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view line : unicode::splitAtNewlines(text)) lines.emplace_back(line);
    return Glossary(lines);
}

std::optional<std::string> Glossary::contextString() const {
    if (terms.empty()) return std::nullopt;
    std::string text = "Glossary:";
    std::size_t length = platform::text::graphemeCount(text);
    bool first = true;
    for (const auto& term : terms) {
        const std::string piece = (first ? " " : ", ") + term;
        const std::size_t pieceLength = platform::text::graphemeCount(piece);
        // The count includes the separator and the nine characters of "Glossary:", so a first term
        // of three characters brings it to 13.
        if (length + pieceLength > maxContextCharacters) break;
        text += piece;
        length += pieceLength;
        first = false;
    }
    return text;
}

}  // namespace OrvoDomain
