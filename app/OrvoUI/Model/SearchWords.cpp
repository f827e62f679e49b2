#include "OrvoUI/Model/SearchWords.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <unordered_set>

namespace OrvoUI::Model {
namespace {

// A user-perceived character is a letter or a number by the general category
// of its first code point (L* or N*).
bool isLetterOrNumber(std::string_view character) {
    const char32_t c = unicode::firstScalar(character);
    return c != 0 && (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace

SearchWords searchWords(std::string_view query) {
    SearchWords words;
    std::unordered_set<std::string_view> distinct;
    for (const auto piece : unicode::wordsSeparatedByWhiteSpace(query)) {
        if (!distinct.contains(piece)) {
            const auto characters = unicode::graphemes(piece);
            if (!std::any_of(characters.begin(), characters.end(), isLetterOrNumber)) continue;
            if (distinct.size() == maxSearchWords) {
                words.leftOut = true;
                break;
            }
            distinct.insert(piece);
        }
        words.pieces.push_back(piece);
    }
    return words;
}

}  // namespace OrvoUI::Model
