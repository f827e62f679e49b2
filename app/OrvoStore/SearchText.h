#pragma once
// Text rules shared by the library search and the question excerpts: which
// characters count as letters or numbers. Where a loose match lies is
// OrvoUI/Model/FoldedSearch.h.

#include <cstddef>
#include <string>
#include <string_view>

namespace OrvoStore::search_text {

// A user-perceived character is a letter or a number by the general category
// of its first code point (L* or N*); the marks it carries go with it.
bool isLetter(std::string_view character);
bool isNumber(std::string_view character);

// The text without white space (line breaks included) at both ends.
std::string_view trimmed(std::string_view text);

}  // namespace OrvoStore::search_text
