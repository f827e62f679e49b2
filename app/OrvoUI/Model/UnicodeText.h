#pragma once
// Character-level helpers shared by the model's text rules: user-perceived
// characters (extended grapheme clusters) as views into UTF-8 text, Unicode
// properties of code points, white-space collapsing and ICU regular
// expressions compiled once.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OrvoUI::Model::unicode {

// The extended grapheme clusters of `utf8`, as views into it. Invalid bytes
// form clusters of their own, so the views always cover the whole text.
std::vector<std::string_view> graphemes(std::string_view utf8);

namespace detail {
using ClusterVisitor = void (*)(void* context, std::string_view cluster);
void visitGraphemes(std::string_view utf8, ClusterVisitor visit, void* context);
}  // namespace detail

// Calls `visit` with each cluster of `graphemes(utf8)` in order, without
// keeping the list: long texts walk in constant memory.
template <class Visit>
void forEachGrapheme(std::string_view utf8, Visit&& visit) {
    detail::visitGraphemes(
        utf8,
        [](void* context, std::string_view cluster) {
            (*static_cast<std::remove_reference_t<Visit>*>(context))(cluster);
        },
        &visit);
}

// Code points of `utf8`; invalid sequences decode as U+FFFD.
std::u32string scalars(std::string_view utf8);
// First code point of `utf8`, or 0 for the empty text.
char32_t firstScalar(std::string_view utf8);

void appendUtf8(std::string& out, char32_t c);
std::string utf8(std::u32string_view text);

bool isWhiteSpace(char32_t c);      // Unicode White_Space property
bool isAlphabetic(char32_t c);      // Unicode Alphabetic property
bool isNumeric(char32_t c);         // general category N*
bool isAlphanumeric(char32_t c);    // general categories L*, M* and N*
bool isSpaceSeparator(char32_t c);  // general category Zs

// A character is white space when its first code point is, so a space that
// carries a combining mark counts as white space as a whole.
inline bool isWhiteSpaceCharacter(std::string_view cluster) {
    return isWhiteSpace(firstScalar(cluster));
}

// Splits at white-space characters and drops the empty pieces.
std::vector<std::string_view> wordsSeparatedByWhiteSpace(std::string_view utf8);

// The words above joined with one space: leading, trailing and repeated white
// space (line breaks included) leave no trace.
std::string collapseWhiteSpace(std::string_view utf8);

std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// The text with each sequence that is not UTF-8 as U+FFFD; well-formed
// text comes back as it is.
std::string validUtf8(std::string text);

// A name or title of the user's between curly quotes, for a sentence of the
// app's own ("Deleted “Weekly sync”"): isolated as
// platform::text::directionIsolated does, so right-to-left text or a pasted
// override stays inside the quotes.
std::string quoted(std::string_view userText);

// Every occurrence of `from` (not empty) replaced literally by `to`, left to right.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

// An ICU regular expression compiled once; matching creates its own matcher,
// so one pattern may be shared across threads.
class Regex {
  public:
    explicit Regex(std::string_view pattern, bool caseInsensitive = false);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Whether the pattern matches anywhere in `utf8` (patterns carry their own
    // anchors where the whole text must match); nothing when ICU gave up (its
    // backtracking stack overflowed), so each caller picks the cautious answer.
    std::optional<bool> find(std::string_view utf8) const;
    // The UTF-8 bytes of the match that starts at the beginning of `utf8`
    // (0 for an empty match); nothing when the pattern does not match there
    // or ICU gave up. Invalid bytes never belong to a match.
    std::optional<std::size_t> prefixLength(std::string_view utf8) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace OrvoUI::Model::unicode
