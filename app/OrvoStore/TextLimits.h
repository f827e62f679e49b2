#pragma once
// Cutting user text to what a column may hold: at most so many characters as
// the user sees them, and at most so many code points as the table's length
// check counts, always at a character boundary, so text that passed the
// user-visible limit never fails the check.

#include <cstddef>
#include <string>
#include <string_view>

namespace OrvoStore {

// Characters as SQLite's length() counts them (code points of valid UTF-8).
std::size_t sqliteLength(std::string_view text);

// Without white space and line breaks at both ends (a space that carries a
// combining mark counts as white space).
std::string trimmedText(std::string_view text);

// The longest prefix of whole characters within both limits.
std::string limitedText(std::string_view text, std::size_t maxCharacters,
                        std::size_t maxCodePoints);

}  // namespace OrvoStore
