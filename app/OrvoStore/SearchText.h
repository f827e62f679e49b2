#pragma once
// Text rules shared by the library search and the question excerpts: which
// characters count as letters or numbers, and where a loose match lies.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace OrvoStore::search_text {

// A user-perceived character is a letter or a number by the general category
// of its first code point (L* or N*); the marks it carries go with it.
bool isLetter(std::string_view character);
bool isNumber(std::string_view character);

// Byte range [first, second) of the first occurrence of `needle` in
// `haystack`, comparing without regard to case and diacritics and only at
// whole-character boundaries; none when absent or the needle folds to
// nothing.
std::optional<std::pair<std::size_t, std::size_t>> findIgnoringCaseAndDiacritics(
    std::string_view haystack, std::string_view needle);

// The text without white space (line breaks included) at both ends.
std::string_view trimmed(std::string_view text);

}  // namespace OrvoStore::search_text
