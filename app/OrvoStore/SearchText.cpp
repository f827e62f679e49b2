/*
 * Classifies user-perceived characters as letters or numbers through ICU's general category masks,
 * and cuts white space off both ends of a text by returning a view into the caller's own bytes.
 */
#include "OrvoStore/SearchText.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <unicode/uchar.h>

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

std::string_view trimmed(std::string_view text) {
    const auto characters = unicode::graphemes(text);
    std::size_t first = 0;
    std::size_t last = characters.size();
    while (first < last && unicode::isWhiteSpaceCharacter(characters[first])) ++first;
    while (last > first && unicode::isWhiteSpaceCharacter(characters[last - 1])) --last;
    // Empty or all-white text ends here, which also keeps the indexing below in range.
    if (first == last) return {};
    // The characters are views into text, so pointer differences are byte offsets: for " né "
    // begin is 1 and end is 2 + 2 = 4.
    const auto begin = static_cast<std::size_t>(characters[first].data() - text.data());
    const auto end = static_cast<std::size_t>(characters[last - 1].data() - text.data()) +
                     characters[last - 1].size();
    return text.substr(begin, end - begin);
}

}  // namespace OrvoStore::search_text
