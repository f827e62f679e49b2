#pragma once
// Substring searches of one or two characters cannot use the trigram
// indexes, so titles, tags and tasks also keep an index of their distinct
// one- and two-character pieces. Each piece is one index token: its UTF-8
// bytes in hexadecimal, ASCII letters lower-cased first, because LIKE
// ignores the case of ASCII letters and of no others. Pieces holding the
// unit separator (between a meeting's folded texts) or NUL are left out: a
// query holding them never uses the index.

#include <optional>
#include <string>
#include <string_view>

namespace OrvoStore::SQLite {

// The tokens of every piece of `text`, once each, separated by spaces.
std::string shortGramTokens(std::string_view text);

// The token a LIKE literal of one or two characters is found by, or
// nothing for any other literal.
std::optional<std::string> shortGramToken(std::string_view literal);

}  // namespace OrvoStore::SQLite
