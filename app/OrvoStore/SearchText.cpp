#include "OrvoStore/SearchText.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

namespace OrvoStore::search_text {

namespace unicode = OrvoUI::Model::unicode;

bool isLetter(std::string_view character) {
    const char32_t c = unicode::firstScalar(character);
    return c != 0 && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}

bool isNumber(std::string_view character) {
    const char32_t c = unicode::firstScalar(character);
    return c != 0 && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

namespace {

// foldCaseAndDiacritics, without the round trip through ICU for ASCII text:
// it has no decompositions and no marks, and folds by A-Z to a-z alone.
// Folding character by character through ICU cost most of the search's
// highlighting of its titles and tasks.
void appendFolded(std::string& out, std::string_view text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (const char c : text)
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
        out += platform::text::foldCaseAndDiacritics(text);
    }
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> findIgnoringCaseAndDiacritics(
    std::string_view haystack, std::string_view needle) {
    std::string folded;
    appendFolded(folded, needle);
    if (folded.empty()) return std::nullopt;
    // Fold character by character, remembering where each character's
    // folded text starts, so a match in the folded text maps back onto whole
    // characters of the original.
    const auto characters = unicode::graphemes(haystack);
    std::string text;
    std::vector<std::size_t> foldedStart;  // per character, plus the end
    std::vector<std::size_t> originalStart;
    for (const auto character : characters) {
        foldedStart.push_back(text.size());
        originalStart.push_back(static_cast<std::size_t>(character.data() - haystack.data()));
        appendFolded(text, character);
    }
    foldedStart.push_back(text.size());
    originalStart.push_back(haystack.size());

    for (std::size_t from = 0; (from = text.find(folded, from)) != std::string::npos; ++from) {
        const std::size_t to = from + folded.size();
        std::size_t first = 0;
        while (first < characters.size() && foldedStart[first] < from) ++first;
        if (first == characters.size() || foldedStart[first] != from) continue;
        while (first + 1 < characters.size() && foldedStart[first + 1] == from) ++first;
        std::size_t last = first;
        while (last < characters.size() && foldedStart[last] < to) ++last;
        if (foldedStart[last] != to) continue;
        // Characters that fold to nothing (a lone mark) at the edges stay
        // outside the match.
        return std::make_pair(originalStart[first], originalStart[last]);
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view text) {
    const auto characters = unicode::graphemes(text);
    std::size_t first = 0;
    std::size_t last = characters.size();
    while (first < last && unicode::isWhiteSpaceCharacter(characters[first])) ++first;
    while (last > first && unicode::isWhiteSpaceCharacter(characters[last - 1])) --last;
    if (first == last) return {};
    const auto begin = static_cast<std::size_t>(characters[first].data() - text.data());
    const auto end = static_cast<std::size_t>(characters[last - 1].data() - text.data()) +
                     characters[last - 1].size();
    return text.substr(begin, end - begin);
}

}  // namespace OrvoStore::search_text
