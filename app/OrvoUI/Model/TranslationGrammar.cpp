#include "OrvoUI/Model/TranslationGrammar.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <array>
#include <utility>
#include <vector>

#include <unicode/uchar.h>

namespace OrvoUI::Model::TranslationGrammar {
namespace {

// One byte of the text, and whether a space in front of it was removed: such
// punctuation was detached from the word before it, so it ends a sentence
// even where it now touches letters on both sides.
struct Unit {
    char byte;
    bool detached;
};

std::vector<Unit> removeSpacesInsidePunctuation(const std::string& text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    for (char c : text) units.push_back({c, false});
    // Literal replacements, each over the whole text in turn, left to right.
    constexpr std::array<std::pair<char, char>, 8> pairs = {{{' ', ','},
                                                             {' ', '.'},
                                                             {' ', '!'},
                                                             {' ', '?'},
                                                             {' ', ';'},
                                                             {' ', ':'},
                                                             {'(', ' '},
                                                             {' ', ')'}}};
    for (const auto& [first, second] : pairs) {
        std::vector<Unit> out;
        out.reserve(units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (i + 1 < units.size() && units[i].byte == first && units[i + 1].byte == second) {
                if (first == ' ') {
                    out.push_back({second, true});
                } else {
                    out.push_back(units[i]);
                }
                ++i;
            } else {
                out.push_back(units[i]);
            }
        }
        units = std::move(out);
    }
    return units;
}

bool isOneOf(std::string_view c, std::string_view set) {
    return c.size() == 1 && set.find(c[0]) != std::string_view::npos;
}

bool isDigit(std::string_view c) {
    return !c.empty() && u_isdigit(static_cast<UChar32>(unicode::firstScalar(c)));
}

}  // namespace

std::string correct(std::string_view input, std::string_view language) {
    const std::string collapsed = unicode::collapseWhiteSpace(input);
    const std::vector<Unit> units = removeSpacesInsidePunctuation(collapsed);
    std::string text;
    text.reserve(units.size());
    for (const Unit& u : units) text.push_back(u.byte);
    if (text.empty()) return text;

    const std::vector<std::string_view> chars = unicode::graphemes(text);
    const auto detached = [&](std::size_t i) {
        return units[static_cast<std::size_t>(chars[i].data() - text.data())].detached;
    };
    // A full stop between a letter or digit and a letter that nobody spaced
    // apart belongs to a word ("example.com", "e.g"): no space, no sentence end.
    const auto dotInsideWord = [&](std::size_t i) {
        return chars[i] == "." && !detached(i) && i > 0 && i + 1 < chars.size() &&
               unicode::isAlphanumeric(unicode::firstScalar(chars[i - 1])) &&
               unicode::isAlphabetic(unicode::firstScalar(chars[i + 1]));
    };
    const auto needsSpaceAfter = [&](std::size_t i) {
        if (!isOneOf(chars[i], ".!?;:") || i + 1 >= chars.size()) return false;
        const std::string_view next = chars[i + 1];
        if (unicode::isWhiteSpaceCharacter(next) || next == ")" || next == "]") return false;
        if (isOneOf(next, ".!?;:")) return false;  // "...", "?!"
        if (isOneOf(chars[i], ".:") && (isDigit(next) || (i > 0 && isDigit(chars[i - 1]))))
            return false;  // 3.14, 10:30
        return !dotInsideWord(i);
    };

    const bool english = platform::text::lowercased(language) == "en";
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool capitalise = true;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string_view c = chars[i];
        if (english && capitalise) {
            if (unicode::isAlphabetic(unicode::firstScalar(c))) {
                out.append(platform::text::uppercased(c));
                capitalise = false;
            } else {
                // A number starts the sentence: "3 apples" stays as written.
                if (isDigit(c)) capitalise = false;
                out.append(c);
            }
        } else {
            out.append(c);
        }
        if (isOneOf(c, ".!?") && !dotInsideWord(i)) capitalise = true;
        if (needsSpaceAfter(i)) out.push_back(' ');
    }
    return out;
}

}  // namespace OrvoUI::Model::TranslationGrammar
