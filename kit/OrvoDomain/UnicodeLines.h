#pragma once
// Whitespace and line splitting on UTF-8 text by Unicode properties (the
// White_Space set and the newline characters), shared by the glossary and
// the translation terminology.

#include <string>
#include <string_view>
#include <vector>

namespace OrvoDomain::unicode {

// Removes White_Space characters from both ends.
std::string_view trimmed(std::string_view utf8);

// Pieces between White_Space characters, empty pieces dropped.
std::vector<std::string_view> splitAtWhitespace(std::string_view utf8);

// Pieces between U+000A..U+000D, U+0085, U+2028 and U+2029, empty ones kept.
std::vector<std::string_view> splitAtNewlines(std::string_view utf8);

}  // namespace OrvoDomain::unicode
