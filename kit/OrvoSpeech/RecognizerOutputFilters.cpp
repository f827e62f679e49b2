/*
 * Removes typical recognizer artefacts from text. The Qwen path cuts an echoed glossary prompt,
 * collapses repeated phrases and then cuts at a repeated word; it compares words by case-folded
 * forms stripped of outer punctuation but outputs the original spelling. The Moss path replaces
 * bracketed marks through two ICU regular expressions. Text that needs no Qwen repair keeps its
 * inner white space, while repaired loops are rejoined with single spaces.
 */
#include "OrvoSpeech/RecognizerOutputFilters.h"

#include "Error/ProgrammingError.h"
#include "Text/Text.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace OrvoSpeech {
namespace {

std::string folded(std::string_view utf8) {
    auto text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    text.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One scalar can fold to several: "ß" becomes "ss". findFolded depends on this to compare under
// full folding.
std::string folded(char32_t scalar) {
    icu::UnicodeString text(static_cast<UChar32>(scalar));
    text.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string trimmed(std::string_view text) {
    return std::string(platform::text::trimmedWhiteSpace(text));
}

// Maximal runs of characters outside White_Space.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t begin = std::string_view::npos;
    for (const auto& piece : platform::text::scalarRanges(text)) {
        if (platform::text::isWhiteSpace(piece.scalar)) {
            // A white space character closes the open word, if there is one; npos in begin means
            // that no word is open, so runs of white space yield no empty words.
            if (begin != std::string_view::npos)
                out.emplace_back(text.substr(begin, piece.range.begin - begin));
            begin = std::string_view::npos;
        } else if (begin == std::string_view::npos) {
            begin = piece.range.begin;
        }
    }
    if (begin != std::string_view::npos) out.emplace_back(text.substr(begin));
    return out;
}

std::string joined(const std::vector<std::string>& words, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += words[i];
    }
    return out;
}

// Without leading and trailing punctuation (categories P*), case folded.
std::string normalForm(std::string_view word) {
    auto scalars = platform::text::scalarRanges(word);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && u_ispunct(static_cast<UChar32>(scalars[first].scalar))) ++first;
    while (last > first && u_ispunct(static_cast<UChar32>(scalars[last - 1].scalar))) --last;
    // A word of punctuation alone has the empty form, so "-" and "..." count as matching. Inner
    // punctuation stays, as in "don't".
    if (first == last) return {};
    return folded(word.substr(scalars[first].range.begin,
                              scalars[last - 1].range.end - scalars[first].range.begin));
}

std::vector<std::string> normalForms(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const auto& word : words) out.push_back(normalForm(word));
    return out;
}

// The first place where `text` matches `needle` (already folded) under full
// case folding, as byte offsets of `text`.
std::optional<platform::text::TextRange> findFolded(std::string_view text,
                                                    std::string_view needle) {
    auto scalars = platform::text::scalarRanges(text);
    for (std::size_t start = 0; start < scalars.size(); ++start) {
        std::string sofar;
        // Scalars are folded one at a time because folding can change byte lengths, and the result
        // must be offsets into the unfolded text. The attempt ends once the folded piece is as
        // long as the needle; an empty needle never matches.
        for (std::size_t end = start; end < scalars.size() && sofar.size() < needle.size(); ++end) {
            sofar += folded(scalars[end].scalar);
            if (sofar == needle)
                return platform::text::TextRange{scalars[start].range.begin,
                                                 scalars[end].range.end};
            if (!needle.starts_with(sofar)) break;
        }
    }
    return std::nullopt;
}

constexpr std::string_view glossaryMarker = "glossary:";

// The text before an echo of the glossary prompt, or the text itself.
std::string withoutGlossaryEcho(std::string text, const std::optional<std::string>& context) {
    if (!context) return text;
    auto inContext = findFolded(*context, glossaryMarker);
    if (!inContext) return text;
    auto inText = findFolded(text, glossaryMarker);
    if (!inText) return text;

    std::string_view terms = std::string_view(*context).substr(inContext->end);
    // Skips commas directly after the marker so that the first term is not empty merely because of
    // them.
    auto start = terms.find_first_not_of(',');
    if (start == std::string_view::npos) return text;
    terms = terms.substr(start);
    auto firstTerm = trimmed(terms.substr(0, terms.find(',')));
    if (firstTerm.empty()) return text;

    auto after = trimmed(std::string_view(text).substr(inText->end));
    // The marker alone may be ordinary speech, so the cut also needs the first glossary term right
    // after it. With the context "Glossary: Orvo, Kit", the text "We met there today glossary:
    // orvo, kit" becomes "We met there today".
    if (!folded(after).starts_with(folded(firstTerm))) return text;
    auto before = trimmed(std::string_view(text).substr(0, inText->begin));
    // One or two words left before the echo are dropped as well, giving the empty text.
    if (words(before).size() <= 2) return {};
    return before;
}

// The words before the first run of four matching words; empty when fewer
// than two precede it.
std::string withoutWordLoop(const std::string& text) {
    auto all = words(text);
    if (all.size() < 4) return text;
    auto forms = normalForms(all);
    for (std::size_t start = 0; start + 4 <= all.size(); ++start) {
        if (forms[start + 1] == forms[start] && forms[start + 2] == forms[start] &&
            forms[start + 3] == forms[start]) {
            // What follows the run is lost too: "so we go go go go now" has start 2 and becomes
            // "so we", while "well no no no no" has start 1 and becomes empty.
            return start >= 2 ? joined(all, start) : std::string();
        }
    }
    return text;
}

}  // namespace

namespace QwenOutputFilter {

std::string clean(std::string_view text, const std::optional<std::string>& context) {
    // The echo goes first, so that glossary terms are not examined for loops.
    auto result = withoutGlossaryEcho(trimmed(text), context);
    // The order affects the result: "go" said six times is a two-word phrase said three times, so
    // it is already "go go" when withoutWordLoop looks for four in a row.
    return withoutWordLoop(collapsePhraseLoops(result));
}

std::string collapsePhraseLoops(std::string_view text) {
    auto all = words(text);
    // Three copies of the shortest phrase, two words, need six words.
    if (all.size() < 6) return std::string(text);
    auto forms = normalForms(all);
    bool changed = false;
    for (std::size_t p = 0; p < all.size(); ++p) {
        std::size_t n = 2;
        // Tries phrase lengths from the shortest at position p, as long as three copies still fit
        // in the remaining words.
        while (n <= 6 && p + 3 * n <= all.size()) {
            std::size_t copies = 1;
            // Counts the copies that directly follow the first one, comparing each with the words
            // at p.
            while (p + (copies + 1) * n <= all.size()) {
                bool same = true;
                for (std::size_t i = 0; i < n && same; ++i)
                    same = forms[p + copies * n + i] == forms[p + i];
                if (!same) break;
                ++copies;
            }
            if (copies >= 3) {
                // Erases all copies but the last. For "a b a b a b." at p 0, n is 2 and copies is
                // 3, so words 0 to 3 go and "a b." stays with its punctuation.
                auto first = static_cast<std::ptrdiff_t>(p);
                auto last = static_cast<std::ptrdiff_t>(p + (copies - 1) * n);
                all.erase(all.begin() + first, all.begin() + last);
                // The forms must shrink in step with the words, since both are read with the same
                // indices.
                forms.erase(forms.begin() + first, forms.begin() + last);
                changed = true;
                // The words after p have moved up, so shorter phrases may repeat now and the
                // search restarts at this position. It ends because each removal takes at least
                // four words.
                n = 2;
            } else {
                ++n;
            }
        }
    }
    return changed ? joined(all, all.size()) : std::string(text);
}

}  // namespace QwenOutputFilter

namespace MossOutputFilter {
namespace {

std::unique_ptr<icu::RegexPattern> compiled(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> out(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    // The patterns are constants in the code, so a failure to compile is a programming error and
    // not a matter of input.
    if (U_FAILURE(status) || !out)
        platform::programmingError("MossOutputFilter: bad pattern ", pattern);
    return out;
}

icu::UnicodeString replacedWithSpace(const icu::RegexPattern& pattern,
                                     const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    // An ICU matcher refers to its input instead of copying it, so `text` must outlive the
    // matcher; here both uses end within the call.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status)) platform::programmingError("MossOutputFilter: matcher failed");
    auto out = matcher->replaceAll(icu::UnicodeString(u' '), status);
    if (U_FAILURE(status)) platform::programmingError("MossOutputFilter: replacement failed");
    return out;
}

}  // namespace

std::string clean(std::string_view text) {
    // The first alternative takes closed marks such as "[12]" or "[S1]"; the second takes an
    // unclosed one at the end, even a bare "[" or "[S". Other bracketed text, such as "[note]",
    // stays. The patterns are compiled once and shared, with a new matcher for each call.
    static const auto marks =
        compiled(R"(\[\s*(?:\d+(?:\.\d*)?|S\d+)\s*\]|\[\s*(?:\d+(?:\.\d*)?|S\d*)?\s*$)");
    static const auto spaces = compiled(R"(\s+)");
    auto input = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Marks become a space instead of nothing, so "one[12]two" does not run together. White space
    // is collapsed afterwards because that step leaves extra spaces, as in "one [12] two".
    auto result = replacedWithSpace(*spaces, replacedWithSpace(*marks, input));
    std::string out;
    result.toUTF8String(out);
    return trimmed(out);
}

}  // namespace MossOutputFilter
}  // namespace OrvoSpeech
