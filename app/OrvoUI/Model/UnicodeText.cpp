/*
 * Walks, classifies, converts and searches UTF-8 text with the help of ICU. Grapheme clusters come
 * from one walker that handles plain ASCII itself and hands the other stretches to ICU's break
 * iterator; splitting into words and collapsing white space build on those clusters. Clusters and
 * words are views into the caller's text, which must outlive them. An ICU object that cannot be
 * created is a programming error, while a regular expression that fails during matching gives an
 * empty optional.
 */
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include "Error/ProgrammingError.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>

namespace OrvoUI::Model::unicode {
namespace {

// ICU takes a 32-bit length, so the text must stay below 2 GiB. Ill-formed bytes turn into U+FFFD,
// which prefixLength() has to allow for.
icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

[[noreturn]] void icuUnavailable(const char* what) {
    platform::programmingError("ICU ", what, " unavailable");
}

}  // namespace

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// Whether a cluster boundary certainly follows the ASCII byte at `i`: the
// next byte is ASCII too (or there is none) and the pair is not CR LF. No
// ASCII character extends one before it, so such a boundary needs no rules.
bool boundaryAfterAscii(std::string_view text, std::size_t i) {
    if (i + 1 == text.size()) return true;
    return isAscii(text[i + 1]) && !(text[i] == '\r' && text[i + 1] == '\n');
}

// Where the stretch of text from `from` that needs the break rules ends:
// just past an ASCII character followed by a certain boundary, once the
// next non-ASCII byte is far enough off that one more stretch would cost
// more than running the rules over the ASCII between.
std::size_t ruledStretchEnd(std::string_view text, std::size_t from) {
    constexpr std::size_t worthASeparateStretch = 64;
    // The byte at `from` is already known to need the rules, so a stretch is never empty and the
    // caller's loop always advances.
    std::size_t j = from + 1;
    while (j < text.size()) {
        if (!isAscii(text[j]) || !boundaryAfterAscii(text, j)) {
            ++j;
            continue;
        }
        std::size_t next = j + 1;
        while (next < text.size() && next - j < worthASeparateStretch && isAscii(text[next]))
            ++next;
        // The ASCII character at `j` stays in the stretch because a non-ASCII one before it may
        // join it to its cluster. In "éab" the stretch is "éa" and the b is left to the quick
        // path; in "éa bé" the second é is near, so the whole text is one stretch.
        if (next == text.size() || next - j >= worthASeparateStretch) return j + 1;
        j = next;
    }
    return text.size();
}

class ClusterBreaks {
  public:
    ClusterBreaks() {
        UErrorCode status = U_ZERO_ERROR;
        // The root locale keeps cluster boundaries independent of the user's language.
        iterator_.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !iterator_) icuUnavailable("character break iterator");
    }

    // Visits the clusters of `stretch` by the full break rules.
    void walk(std::string_view stretch, detail::ClusterVisitor visit, void* context) {
        UErrorCode status = U_ZERO_ERROR;
        // Handing the previous UText back lets ICU reuse it; on the first call it is null and ICU
        // allocates one.
        text_ =
            utext_openUTF8(text_, stretch.data(), static_cast<int64_t>(stretch.size()), &status);
        if (U_FAILURE(status)) icuUnavailable("UTF-8 text");
        iterator_->setText(text_, status);
        if (U_FAILURE(status)) icuUnavailable("character break iterator");
        int32_t start = iterator_->first();
        for (int32_t end = iterator_->next(); end != icu::BreakIterator::DONE;
             end = iterator_->next()) {
            // Over a UTF-8 UText the iterator reports byte offsets, so they can cut the view
            // directly.
            visit(context, stretch.substr(static_cast<std::size_t>(start),
                                          static_cast<std::size_t>(end - start)));
            start = end;
        }
        // Detach the iterator from the text before the text goes away.
        iterator_->setText(empty_);
    }

    // Closing is also right when no walk ever ran, since utext_close accepts null.
    ~ClusterBreaks() { utext_close(text_); }
    // A copy would close the same UText a second time.
    ClusterBreaks(const ClusterBreaks&) = delete;
    ClusterBreaks& operator=(const ClusterBreaks&) = delete;

  private:
    std::unique_ptr<icu::BreakIterator> iterator_;
    UText* text_ = nullptr;
    // A member rather than a temporary, because the iterator goes on referring to the string it
    // was last given.
    icu::UnicodeString empty_;
};

}  // namespace

// The iterator is shared by all walks on a thread, so a visitor must not start another walk: that
// would reset the one in progress.
void detail::visitGraphemes(std::string_view text, ClusterVisitor visit, void* context) {
    // One per thread: creating the iterator costs far more than iterating.
    thread_local ClusterBreaks breaks;
    // ASCII between ASCII is a cluster per byte (CR LF one); the rules run
    // only over the stretches around other characters, which is what makes
    // long, mostly ASCII imports and transcripts cheap to walk.
    std::size_t i = 0;
    while (i < text.size()) {
        if (isAscii(text[i]) && boundaryAfterAscii(text, i)) {
            visit(context, text.substr(i, 1));
            ++i;
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' &&
                   (i + 2 == text.size() || isAscii(text[i + 2]))) {
            // In "a\r\nb" the CR fails the test above and is visited here together with its LF.
            // When a non-ASCII byte follows the pair, the rules decide instead.
            visit(context, text.substr(i, 2));
            i += 2;
        } else {
            // `i` is at a cluster boundary here, so cutting the text does not split a cluster. An
            // "e" followed by a combining accent arrives with the "e" included, since its boundary
            // was not certain.
            const std::size_t end = ruledStretchEnd(text, i);
            breaks.walk(text.substr(i, end - i), visit, context);
            i = end;
        }
    }
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    forEachGrapheme(text, [&out](std::string_view cluster) { out.push_back(cluster); });
    return out;
}

std::u32string scalars(std::string_view text) {
    return platform::text::scalars(text);
}

// Empty text gives 0, the same as a leading U+0000, and an ill-formed start gives U+FFFD.
char32_t firstScalar(std::string_view text) {
    if (text.empty()) return 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    return static_cast<char32_t>(c);
}

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values above U+10FFFF have no UTF-8 form; replacing them first means only
    // well-formed sequences are appended.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: its top 4 bits, then 6 and 6.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

bool isWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isAlphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Goes by general category, so "½" and Roman numeral characters count as well as decimal digits.
bool isNumeric(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

// Combining marks count too, so a vowel sign or accent standing as its own scalar is not taken for
// punctuation.
bool isAlphanumeric(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) !=
           0;
}

// Narrower than isWhiteSpace(): a no-break space counts, but tab and line feed are control
// characters and do not.
bool isSpaceSeparator(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::vector<std::string_view> wordsSeparatedByWhiteSpace(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t end = 0;
    for (std::string_view c : graphemes(text)) {
        const auto at = static_cast<std::size_t>(c.data() - text.data());
        if (isWhiteSpaceCharacter(c)) {
            // `start` and `end` are equal after white space, so leading and repeated spaces add no
            // empty word: " ab  c" gives "ab" and "c".
            if (end > start) words.push_back(text.substr(start, end - start));
            start = end = at + c.size();
        } else {
            end = at + c.size();
        }
    }
    // The last word has no white space after it to trigger the push in the loop.
    if (end > start) words.push_back(text.substr(start, end - start));
    return words;
}

std::string collapseWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::string_view word : wordsSeparatedByWhiteSpace(text)) {
        // Words are never empty, so `out` is empty only before the first one; text of nothing but
        // white space gives an empty string.
        if (!out.empty()) out.push_back(' ');
        out.append(word);
    }
    return out;
}

std::string validUtf8(std::string text) {
    if (platform::text::isValidUtf8(text)) return text;
    // Decoding and encoding afresh yields valid text, because appendUtf8() writes nothing
    // ill-formed.
    return utf8(scalars(text));
}

std::string quoted(std::string_view userText) {
    return "\u201C" + platform::text::directionIsolated(userText) + "\u201D";
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Empty pieces keep their separators: "a", "" and "b" joined by "," give "a,,b".
        if (i > 0) out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern is found at every position without moving `start`, so the loop would not
    // end.
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The search runs over the untouched original, so inserted text is not searched again: "a" to
    // "aa" turns "aba" into "aabaa".
    for (std::size_t at; (at = text.find(from, start)) != std::string::npos;
         start = at + from.size()) {
        out.append(text, start, at - start);
        out.append(to);
    }
    out.append(text, start);
    text = std::move(out);
}

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::string_view pattern, bool caseInsensitive) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    impl_->pattern.reset(icu::RegexPattern::compile(
        fromUtf8(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !impl_->pattern) {
        platform::programmingError("invalid built-in regular expression: ", pattern);
    }
}

Regex::~Regex() = default;

std::optional<bool> Regex::find(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string instead of copying it, so it needs a name and must outlive
    // the matcher.
    const icu::UnicodeString input = fromUtf8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) icuUnavailable("regular expression matcher");
    const bool found = matcher->find(status);
    // None means that matching itself failed, which callers can tell from false, a search that
    // found nothing.
    if (U_FAILURE(status)) return std::nullopt;
    return found;
}

std::optional<std::size_t> Regex::prefixLength(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = fromUtf8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) icuUnavailable("regular expression matcher");
    // The match must begin at the start of the text but need not reach its end. No match and a
    // failure both give none, while an empty match gives 0.
    const bool found = matcher->lookingAt(status);
    if (U_FAILURE(status) || !found) return std::nullopt;
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) return std::nullopt;
    // A replacement character stands for invalid input of another length,
    // so the bytes are counted only over a match without one.
    const icu::UnicodeString matched = input.tempSubString(0, end);
    // A genuine U+FFFD in the text is refused too, as it looks the same here.
    if (matched.indexOf(static_cast<char16_t>(0xFFFD)) >= 0) return std::nullopt;
    // `end` counts UTF-16 units, not bytes: a match of "é" ends at 1 but takes 2 bytes, so the
    // match is encoded again to measure it.
    std::string bytes;
    matched.toUTF8String(bytes);
    return bytes.size();
}

}  // namespace OrvoUI::Model::unicode
