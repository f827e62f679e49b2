#include "OrvoStore/TextLimits.h"

#include "OrvoUI/Model/UnicodeText.h"

namespace OrvoStore {

std::size_t sqliteLength(std::string_view text) {
    // As SQLite walks text: a byte from 0xC0 up swallows the continuation
    // bytes after it; every other byte, a stray continuation byte included,
    // is a character of its own.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead >= 0xC0)
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return n;
}

std::string trimmedText(std::string_view text) {
    const auto characters = OrvoUI::Model::unicode::graphemes(text);
    std::size_t first = 0;
    std::size_t last = characters.size();
    while (first < last && OrvoUI::Model::unicode::isWhiteSpaceCharacter(characters[first]))
        ++first;
    while (last > first && OrvoUI::Model::unicode::isWhiteSpaceCharacter(characters[last - 1]))
        --last;
    if (first == last) return {};
    const auto begin = static_cast<std::size_t>(characters[first].data() - text.data());
    const auto end = static_cast<std::size_t>(characters[last - 1].data() +
                                              characters[last - 1].size() - text.data());
    return std::string(text.substr(begin, end - begin));
}

std::string limitedText(std::string_view text, std::size_t maxCharacters,
                        std::size_t maxCodePoints) {
    // Most texts are far inside both limits; only long ones are walked.
    if (sqliteLength(text) <= maxCodePoints && text.size() <= maxCharacters)
        return std::string(text);
    std::size_t characters = 0;
    std::size_t points = 0;
    std::size_t end = 0;
    for (const auto character : OrvoUI::Model::unicode::graphemes(text)) {
        points += sqliteLength(character);
        if (++characters > maxCharacters || points > maxCodePoints) break;
        end = static_cast<std::size_t>(character.data() + character.size() - text.data());
    }
    return std::string(text.substr(0, end));
}

}  // namespace OrvoStore
