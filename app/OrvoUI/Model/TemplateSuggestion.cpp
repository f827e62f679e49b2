/*
 * Tries the rules from the strongest evidence to the weakest and returns at the first that yields
 * a name. The title is first searched for whole template names, then compared word by word using
 * the sets that wordsOf builds, and only then do the fallbacks apply. Both title rules compare
 * lower-cased text.
 */
#include "OrvoUI/Model/TemplateSuggestion.h"

#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <unicode/uchar.h>

#include <unordered_set>

namespace OrvoUI::Model::TemplateSuggestion {
namespace {

// Combining marks after the first scalar are ignored, so an accented letter stays part of its
// word.
bool isLetterOrNumber(std::string_view character) {
    const auto c = static_cast<UChar32>(unicode::firstScalar(character));
    const int8_t type = u_charType(c);
    return u_isalpha(c) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
           type == U_OTHER_NUMBER;
}

// The pieces of the lower-cased text between characters that are neither
// letters nor numbers, of at least three characters.
std::unordered_set<std::string> wordsOf(std::string_view text) {
    std::unordered_set<std::string> words;
    const std::string lower = platform::text::lowercased(text);
    std::string piece;
    std::size_t length = 0;
    auto finish = [&] {
        // Length counts graphemes, not bytes: "né" takes three bytes but is dropped as two
        // characters.
        if (length >= 3) words.insert(piece);
        piece.clear();
        length = 0;
    };
    for (std::string_view character : unicode::graphemes(lower)) {
        if (isLetterOrNumber(character)) {
            piece.append(character);
            ++length;
        } else {
            finish();
        }
    }
    // Text that ends in a letter or number has no separator to finish its last word.
    finish();
    return words;
}

}  // namespace

std::optional<std::string> suggest(std::string_view title, std::string_view current,
                                   const std::vector<SummaryTemplate>& templates) {
    if (templates.empty()) return std::nullopt;

    const std::string lowerTitle = platform::text::lowercased(title);
    // List order decides, not length: with "Team" before "Team Sync", the title "Team sync" gives
    // "Team".
    for (const SummaryTemplate& t : templates) {
        if (t.name.empty()) continue;
        if (lowerTitle.find(platform::text::lowercased(t.name)) != std::string::npos) return t.name;
    }

    const std::unordered_set<std::string> titleWords = wordsOf(title);
    const SummaryTemplate* best = nullptr;
    std::size_t bestScore = 0;
    for (const SummaryTemplate& t : templates) {
        if (t.name.empty()) continue;
        std::size_t score = 0;
        for (const std::string& word : wordsOf(t.name)) score += titleWords.count(word);
        // The strict comparison keeps the earlier template on a tie and leaves best null when no
        // word is shared.
        if (score > bestScore) {
            best = &t;
            bestScore = score;
        }
    }
    if (best) return best->name;

    for (const SummaryTemplate& t : templates) {
        // A current name that is no longer in the library falls through to the next rule.
        if (t.name == current) return std::string(current);
    }
    for (const SummaryTemplate& t : templates) {
        if (t.name == "General") return t.name;
    }
    return templates.front().name;
}

}  // namespace OrvoUI::Model::TemplateSuggestion
