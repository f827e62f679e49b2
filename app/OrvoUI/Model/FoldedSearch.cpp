#include "OrvoUI/Model/FoldedSearch.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>
#include <string>

namespace OrvoUI::Model {

namespace {

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// foldCaseAndDiacritics, without the round trip through ICU for ASCII text:
// it has no decompositions and no marks, and folds by A-Z to a-z alone.
// Folding character by character through ICU cost most of the search's
// highlighting of its titles and tasks, and find folds every line shown.
void appendFolded(std::string& out, std::string_view text) {
    if (isASCII(text)) {
        for (const char c : text)
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
        out += platform::text::foldCaseAndDiacritics(text);
    }
}

}  // namespace

std::string foldedNeedle(std::string_view needle) {
    std::string wanted;
    appendFolded(wanted, needle);
    return wanted;
}

FoldedText::FoldedText(std::string_view text) {
    // In ASCII text without a carriage return (which joins the line feed
    // after it into one character) each byte is one user-perceived
    // character and folds to one byte: no cluster breaking, no maps.
    if (isASCII(text) && text.find('\r') == std::string_view::npos) {
        appendFolded(folded_, text);
        characters_ = text.size();
        return;
    }
    // Folded character by character, remembering where each character's
    // folded text starts, so that a match in the folded text maps back onto
    // whole characters of the original.
    const auto parts = unicode::graphemes(text);
    characters_ = parts.size();
    foldedStart_.reserve(characters_ + 1);
    originalStart_.reserve(characters_ + 1);
    for (const auto character : parts) {
        foldedStart_.push_back(folded_.size());
        originalStart_.push_back(static_cast<std::size_t>(character.data() - text.data()));
        appendFolded(folded_, character);
    }
    foldedStart_.push_back(folded_.size());
    originalStart_.push_back(text.size());
}

std::size_t FoldedText::foldedStart(std::size_t character) const {
    return foldedStart_.empty() ? character : foldedStart_[character];
}

std::size_t FoldedText::originalStart(std::size_t character) const {
    return originalStart_.empty() ? character : originalStart_[character];
}

std::vector<platform::text::TextRange> FoldedText::matches(std::string_view needle,
                                                           std::size_t limit) const {
    std::vector<platform::text::TextRange> matches;
    if (needle.empty() || limit == 0) return matches;
    const std::size_t count = characters_;
    std::size_t first = 0;
    for (std::size_t from = folded_.find(needle); from != std::string::npos;
         from = folded_.find(needle, from + 1)) {
        const std::size_t to = from + needle.size();
        while (first < count && foldedStart(first) < from) ++first;
        if (first == count || foldedStart(first) != from) continue;
        while (first + 1 < count && foldedStart(first + 1) == from) ++first;
        std::size_t last = first;
        while (last < count && foldedStart(last) < to) ++last;
        if (foldedStart(last) != to) continue;
        matches.push_back({originalStart(first), originalStart(last)});
        if (matches.size() == limit) break;
        // The next match starts after this one.
        from = to - 1;
    }
    return matches;
}

std::vector<platform::text::TextRange> foldedMatches(std::string_view haystack,
                                                     std::string_view needle, std::size_t limit) {
    const std::string wanted = foldedNeedle(needle);
    if (wanted.empty() || limit == 0) return {};
    return FoldedText(haystack).matches(wanted, limit);
}

}  // namespace OrvoUI::Model
