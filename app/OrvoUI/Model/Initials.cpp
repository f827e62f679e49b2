/*
 * Takes whole grapheme clusters rather than bytes from the outer words of a name, so accented
 * letters stay intact: "anna maria öberg" gives "AÖ".
 */
#include "OrvoUI/Model/Initials.h"

#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <vector>

namespace OrvoUI::Model {

std::string initials(std::string_view name) {
    const std::vector<std::string_view> words = unicode::wordsSeparatedByWhiteSpace(name);
    if (words.empty()) return "?";
    std::string letters(unicode::graphemes(words.front()).front());
    if (words.size() >= 2) letters.append(unicode::graphemes(words.back()).front());
    return platform::text::uppercased(letters);
}

}  // namespace OrvoUI::Model
