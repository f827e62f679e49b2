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
// highlighting of its titles and tasks, and find searches every line shown
// on each key.
void appendFolded(std::string& out, std::string_view text) {
    if (isASCII(text)) {
        for (const char c : text)
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
        out += platform::text::foldCaseAndDiacritics(text);
    }
}

// The user-perceived characters of `text`; in ASCII text without line
// breaks each byte is one, and no cluster breaking is needed.
std::vector<std::string_view> characters(std::string_view text) {
    if (!isASCII(text) || text.find('\r') != std::string_view::npos) {
        return unicode::graphemes(text);
    }
    std::vector<std::string_view> bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes.push_back(text.substr(i, 1));
    return bytes;
}

}  // namespace

std::vector<platform::text::TextRange> foldedMatches(std::string_view haystack,
                                                     std::string_view needle, std::size_t limit) {
    std::vector<platform::text::TextRange> matches;
    std::string wanted;
    appendFolded(wanted, needle);
    if (wanted.empty() || limit == 0) return matches;
    // Folded character by character, remembering where each character's
    // folded text starts, so that a match in the folded text maps back onto
    // whole characters of the original.
    const auto parts = characters(haystack);
    const std::size_t count = parts.size();
    std::string folded;
    std::vector<std::size_t> foldedStart;  // per character, then the end
    std::vector<std::size_t> originalStart;
    foldedStart.reserve(count + 1);
    originalStart.reserve(count + 1);
    for (const auto character : parts) {
        foldedStart.push_back(folded.size());
        originalStart.push_back(static_cast<std::size_t>(character.data() - haystack.data()));
        appendFolded(folded, character);
    }
    foldedStart.push_back(folded.size());
    originalStart.push_back(haystack.size());

    std::size_t first = 0;
    for (std::size_t from = folded.find(wanted); from != std::string::npos;
         from = folded.find(wanted, from + 1)) {
        const std::size_t to = from + wanted.size();
        while (first < count && foldedStart[first] < from) ++first;
        if (first == count || foldedStart[first] != from) continue;
        while (first + 1 < count && foldedStart[first + 1] == from) ++first;
        std::size_t last = first;
        while (last < count && foldedStart[last] < to) ++last;
        if (foldedStart[last] != to) continue;
        matches.push_back({originalStart[first], originalStart[last]});
        if (matches.size() == limit) break;
        // The next match starts after this one.
        from = to - 1;
    }
    return matches;
}

}  // namespace OrvoUI::Model
