/*
 * Cuts text into its distinct one- and two-character pieces and writes each as a hexadecimal
 * token, for indexing or for looking up a short literal. Both public functions go through
 * charactersOf and tokenOf, so the same piece gives the same token on either side. A change to
 * folding or encoding must reach stored tokens too, or lookups miss them.
 */
#include "OrvoStore/SQLite/ShortGrams.h"

#include <unordered_set>
#include <vector>

namespace OrvoStore::SQLite {
namespace {

// The characters of `text` (code points, as LIKE compares them), with
// ASCII letters lower-cased.
std::vector<std::string> charactersOf(std::string_view text) {
    std::vector<std::string> characters;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A UTF-8 continuation byte (10xxxxxx) joins the character before it; one at the very
        // start stands as its own.
        if ((byte & 0xC0) == 0x80 && !characters.empty()) {
            characters.back() += c;
        } else {
            characters.emplace_back(1, c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    return characters;
}

bool indexable(std::string_view piece) {
    return piece.find('\x1f') == std::string_view::npos &&
           piece.find('\0') == std::string_view::npos;
}

std::string tokenOf(std::string_view piece) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (const char c : piece) {
        const auto byte = static_cast<unsigned char>(c);
        token += digits[byte >> 4];
        token += digits[byte & 0x0F];
    }
    return token;
}

}  // namespace

std::string shortGramTokens(std::string_view text) {
    const auto characters = charactersOf(text);
    std::unordered_set<std::string> seen;
    std::string tokens;
    // For "Aba" the pieces are a, ab, b, ba and a repeated a, giving "61 6162 62 6261".
    auto add = [&](const std::string& piece) {
        if (!indexable(piece) || !seen.insert(piece).second) return;
        if (!tokens.empty()) tokens += ' ';
        tokens += tokenOf(piece);
    };
    for (std::size_t i = 0; i < characters.size(); ++i) {
        add(characters[i]);
        if (i + 1 < characters.size()) add(characters[i] + characters[i + 1]);
    }
    return tokens;
}

std::optional<std::string> shortGramToken(std::string_view literal) {
    const auto characters = charactersOf(literal);
    if (characters.empty() || characters.size() > 2 || !indexable(literal)) return std::nullopt;
    std::string piece;
    for (const auto& c : characters) piece += c;
    return tokenOf(piece);
}

}  // namespace OrvoStore::SQLite
