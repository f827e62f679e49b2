/*
 * Tidies a text in passes whose order matters. correct() reduces white space to single blanks,
 * takes out blanks that stand on the wrong side of punctuation, adds those missing after a mark
 * and, for English, raises sentence starts. The last two passes cut the text with wordsOf() and
 * decode each word with charactersOf(), writing the original bytes back except for raised letters.
 */
#include "Orvo/LocalTranslationGrammar.h"

#include "OrvoDomain/UnicodeLines.h"
#include "Text/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <utility>
#include <vector>

namespace Orvo::LocalTranslationGrammar {
namespace {

// One character of a word: its code point and its bytes.
struct Character {
    UChar32 code;
    std::string_view bytes;
};

// The returned views point into the storage behind `word`, which must outlive them.
std::vector<Character> charactersOf(std::string_view word) {
    std::vector<Character> out;
    const auto* s = reinterpret_cast<const uint8_t*>(word.data());
    const auto length = static_cast<int32_t>(word.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past one character. Malformed UTF-8 gives U+FFFD as the code, while the bytes
        // stay those of the input and are written out unchanged.
        U8_NEXT_OR_FFFD(s, i, length, c);
        out.push_back(
            {c, word.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))});
    }
    return out;
}

// One pass from left to right that does not search replaced text again. `find` must not be empty,
// or `from` would never advance.
std::string replacingAll(std::string text, std::string_view find, std::string_view replacement) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + find.size();
    }
    out.append(text, from);
    return out;
}

// Words that hold a link or an address: a blank or a capital inside them
// would break them.
bool isProtected(std::string_view word) {
    // The match is by substring and case-sensitive, and it covers the whole word, so brackets or
    // marks attached to a link are left alone with it.
    return word.find("://") != std::string_view::npos ||
           word.find("www.") != std::string_view::npos || word.find('@') != std::string_view::npos;
}

// Decimal digits of other scripts count too, not just 0 to 9.
bool isDigit(UChar32 c) {
    return u_isdigit(c) != 0;
}

// The words of a text whose only white space is single blanks.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // With <= an empty text still gives one empty word. For "a b" the words start at 0 and 2, then
    // start becomes 4, past the size of 3, and the loop ends.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string addMissingPunctuationSpaces(std::string_view text) {
    std::string out;
    const auto words = wordsOf(text);
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) out += ' ';
        if (isProtected(words[w])) {
            out += words[w];
            continue;
        }
        const auto characters = charactersOf(words[w]);
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const UChar32 c = characters[i].code;
            out += characters[i].bytes;
            // The end of a word is followed by a blank or by the end of the text.
            if (i + 1 == characters.size()) continue;
            if (c != '.' && c != '!' && c != '?' && c != ';' && c != ':') continue;
            const UChar32 next = characters[i + 1].code;
            // A closing bracket stays attached to the mark before it, as in "(Yes.)".
            if (u_isUWhiteSpace(next) || next == ')' || next == ']') continue;
            // 3.5 and 10:30 are numbers, not two sentences.
            if ((c == '.' || c == ':') && i > 0 && isDigit(characters[i - 1].code) &&
                isDigit(next)) {
                continue;
            }
            out += ' ';
        }
    }
    return out;
}

std::string capitalizeSentenceStarts(std::string_view text) {
    std::string out;
    // Carried across words: it stays set through blanks, quotes and brackets until a letter or
    // digit uses it up, so 'hi. "ok' becomes 'Hi. "Ok'.
    bool capitalizeNext = true;
    auto endsSentence = [](UChar32 c) { return c == '.' || c == '!' || c == '?'; };
    const auto words = wordsOf(text);
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) out += ' ';
        const auto characters = charactersOf(words[w]);
        if (isProtected(words[w])) {
            // Kept as written; like a number it starts no capital of its own.
            out += words[w];
            capitalizeNext = !characters.empty() && endsSentence(characters.back().code);
            continue;
        }
        for (const auto& character : characters) {
            if (capitalizeNext && u_isalpha(character.code)) {
                out += platform::text::uppercased(character.bytes);
                capitalizeNext = false;
            } else {
                // In "3.5 is" the point sets the flag and the 5 clears it again, so "is" stays
                // small.
                out += character.bytes;
                // A sentence that starts with a number keeps its next word as written.
                if (isDigit(character.code)) capitalizeNext = false;
            }
            if (endsSentence(character.code)) capitalizeNext = true;
        }
    }
    return out;
}

}  // namespace

std::string correct(std::string_view text, std::string_view language) {
    std::string collapsed;
    for (const auto word : OrvoDomain::unicode::splitAtWhitespace(text)) {
        if (!collapsed.empty()) collapsed += ' ';
        collapsed += word;
    }
    // Each pattern holds one blank, which is enough because runs are already collapsed. Removal
    // comes before insertion: "Hi .There" becomes "Hi.There" here and "Hi. There" in the next
    // pass.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> replacements = {{
        {" ,", ","},
        {" .", "."},
        {" !", "!"},
        {" ?", "?"},
        {" ;", ";"},
        {" :", ":"},
        {"( ", "("},
        {" )", ")"},
    }};
    for (const auto& [find, replacement] : replacements) {
        collapsed = replacingAll(std::move(collapsed), find, replacement);
    }
    std::string spaced = addMissingPunctuationSpaces(collapsed);
    // The whole code is compared, so "EN" counts as English but "en-US" does not.
    if (spaced.empty() || platform::text::lowercased(language) != "en") return spaced;
    return capitalizeSentenceStarts(spaced);
}

}  // namespace Orvo::LocalTranslationGrammar
