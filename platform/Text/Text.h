#pragma once
// Unicode text rules on UTF-8 strings (ICU underneath): user-perceived
// characters, full lower-casing, normal forms and loose comparison.

#include "Error/Error.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

class TextError : public Error {
  public:
    using Error::Error;
};

// Number of extended grapheme clusters ("characters" as people count them).
std::size_t graphemeCount(std::string_view utf8);

// The first `count` grapheme clusters, never splitting one.
std::string graphemePrefix(std::string_view utf8, std::size_t count);

// Full Unicode lower- and upper-casing (root locale), e.g. "ẞ" and "İ".
std::string lowercased(std::string_view utf8);
std::string uppercased(std::string_view utf8);

std::string nfc(std::string_view utf8);
std::string nfd(std::string_view utf8);
// Compatibility decomposition, then canonical composition: full-width and
// other compatibility forms fold to their plain letters.
std::string nfkc(std::string_view utf8);

// Folded form used for loose matching: canonical decomposition, marks
// removed, case folded, recomposed. "Café", "CAFE" and "café" fold alike.
std::string foldCaseAndDiacritics(std::string_view utf8);

bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b);
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

// Finds one text inside others as the locale's collation compares them at
// secondary strength: letter case is ignored, accents are not (a plain "e"
// does not find "é"), and a composed letter equals its decomposed form. An
// empty needle is found everywhere. Made once per needle, since making the
// collator costs far more than searching; one thread at a time.
class CollatedSearch {
  public:
    // `locale` is an ICU locale id ("en_GB"); an unknown one falls back to
    // the root collation.
    CollatedSearch(std::string_view needle, std::string_view locale);
    ~CollatedSearch();
    CollatedSearch(const CollatedSearch&) = delete;
    CollatedSearch& operator=(const CollatedSearch&) = delete;

    bool foundIn(std::string_view haystack);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The code points of the bytes; every invalid sequence becomes U+FFFD.
std::u32string scalars(std::string_view utf8);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The bytes without a UTF-8 sequence left incomplete at their end, as a cut
// after a fixed number of bytes leaves it; the result views `bytes`.
std::string_view withoutCutUtf8Sequence(std::string_view bytes);

// The text without its leading and trailing horizontal space: Unicode space
// separators (general category Zs) and the tab; line breaks stay. Trimming
// stops at bytes that are not well-formed UTF-8. The result views `utf8`.
std::string_view trimmedHorizontalSpace(std::string_view utf8);

// The same for all Unicode white space (the White_Space property), line
// breaks included.
std::string_view trimmedWhiteSpace(std::string_view utf8);

// A name typed or pasted into a one-line field as it is kept: every run of
// white space and control characters that holds a line break, a tab or
// another control becomes one space, then the ends are trimmed as above.
// Runs of plain spaces stay as written; invalid bytes are kept. Direction
// controls without their partner are dropped (withoutStrayDirectionControls).
std::string singleLine(std::string_view utf8);

// The text without the direction controls that have no partner in it: an
// embedding or override (U+202A, U+202B, U+202D, U+202E) that no U+202C
// closes, a U+202C that closes none, an isolate (U+2066 to U+2068) that no
// U+2069 closes and a U+2069 that closes none; an embedding that an isolate's
// end closes goes too. Such a control turns the rest of whatever the text is
// shown in, and can make a name read as another. Paired controls, and
// right-to-left letters, stay as written; a line break ends every control.
std::string withoutStrayDirectionControls(std::string_view utf8);

// Text of the user's to set into a sentence of the app's own: between a
// first strong isolate (U+2068) and its end (U+2069) when it holds
// right-to-left letters or digits or direction controls, so its direction
// neither turns the sentence around it nor is turned by it; its stray
// controls dropped first, since they would end the isolate or outlive it.
// Other text cannot move anything in a sentence and is returned as it is.
std::string directionIsolated(std::string_view utf8);

// A piece of a UTF-8 string as byte offsets [begin, end).
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// Languages written without spaces between words, cut by dictionary or rules.
enum class WordLanguage { japanese, korean, thai, lao, khmer, burmese, tibetan };

// The words of the text in order, never overlapping. Spaces, punctuation and
// symbols lie between the ranges.
std::vector<TextRange> wordRanges(std::string_view utf8, WordLanguage language);

// The code points of the text with the bytes each came from; every invalid
// sequence becomes U+FFFD over the bytes it spans, so the ranges cover the text.
struct ScalarRange {
    char32_t scalar = 0;
    TextRange range;
};
std::vector<ScalarRange> scalarRanges(std::string_view utf8);

// The extended grapheme clusters of the text in order, covering it whole.
std::vector<TextRange> graphemeRanges(std::string_view utf8);

// General category letter, mark or number (L*, M*, N*).
bool isLetterMarkOrNumber(char32_t scalar);

// The Unicode White_Space property, line breaks included.
bool isWhiteSpace(char32_t scalar);

}  // namespace platform::text
