/*
 * Text goes through ICU as UTF-16: redaction swaps matches for markers, clamping cuts at a
 * character boundary, and both hand UTF-8 back. lines() chains redaction, trimming and clamping
 * for each transcript line, and its output is what firstFitting, latestFitting and batches are
 * made to measure; these three only select and group lines and never change a text. languageHint
 * and glossary work on the app's own data instead, so neither depends on which lines were kept.
 * The compiled patterns are the only shared state.
 */
#include "OrvoBackend/Adapters/TranscriptPayload.h"

#include "OrvoBackend/API/RequestChecks.h"

#include "Error/ProgrammingError.h"
#include "Text/Text.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

namespace OrvoBackend::Adapters::TranscriptPayload {

namespace {

using API::APITranscriptLine;
using API::RequestLimits::utf16Length;

struct Patterns {
    std::unique_ptr<icu::RegexPattern> email;
    std::unique_ptr<icu::RegexPattern> phone;
};

std::unique_ptr<icu::RegexPattern> compiled(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> result(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    platform::precondition(U_SUCCESS(status) && result != nullptr,
                           "TranscriptPayload: a redaction pattern does not compile");
    return result;
}

// Compiled once, then only read, from any thread.
const Patterns& patterns() {
    static const Patterns shared{
        // Letters of any script (with their combining marks) and any
        // script's digits, so "nguyễn@công-ty.vn" is an address too. An
        // address starts where a run of its characters starts (or where the
        // last match ended) and its local part never gives characters back:
        // tried from inside every run, a long run without "@" took time
        // quadratic in its length.
        compiled("(?:(?<![\\p{L}\\p{M}\\p{Nd}._%+-])|\\G)[\\p{L}\\p{M}\\p{Nd}._%+-]++"
                 "@[\\p{L}\\p{M}\\p{Nd}.-]+\\.[\\p{L}\\p{M}]{2,}"),
        // \d is any decimal digit; white space includes every line break. A
        // slash or an en dash joins digits too, but only between groups of
        // three or more (or after a "+" and a country code), and never next
        // to a thousands group: so "0912/345/678" and "0912–345–678" are
        // numbers while dates (15/03/2024), their ranges, times, versions and
        // prices (150.000–200.000) are not joined into one.
        compiled("[+(]?\\d(?:[\\d\\p{White_Space}().\\-]"
                 "|(?:(?<=\\d{3})(?<![.,]\\d{3})|(?<=\\+\\d{1,3}))[/\\x{2013}]"
                 "(?=\\d{3})(?!\\d{3}[.,]\\d)){7,}\\d"),
    };
    return shared;
}

// The bounds are UTF-16 offsets, as the matcher reports them. Stepping by code point counts a
// digit outside the basic plane once, though it takes two units.
std::int64_t digitsIn(const icu::UnicodeString& text, std::int32_t start, std::int32_t end) {
    std::int64_t digits = 0;
    for (std::int32_t i = start; i < end; i = text.moveIndex32(i, 1)) {
        if (u_charType(text.char32At(i)) == U_DECIMAL_DIGIT_NUMBER) ++digits;
    }
    return digits;
}

// Replaces the matches that `keep` accepts; scanning goes on after every
// match, replaced or not.
template <class Accept>
icu::UnicodeString replaced(const icu::RegexPattern& pattern, const icu::UnicodeString& text,
                            const icu::UnicodeString& replacement, Accept accept,
                            std::int64_t& count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    icu::UnicodeString out;
    std::int32_t copied = 0;
    while (U_SUCCESS(status) && matcher->find(status)) {
        const std::int32_t start = matcher->start(status);
        const std::int32_t end = matcher->end(status);
        if (!accept(start, end)) continue;
        out.append(text, copied, start - copied);
        out.append(replacement);
        copied = end;
        ++count;
    }
    out.append(text, copied, text.length() - copied);
    return out;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The result owns its characters, which the callers need because they pass in temporaries.
std::string trimmed(std::string_view text) {
    return std::string(platform::text::trimmedWhiteSpace(text));
}

}  // namespace

Redaction redacted(std::string_view text) {
    const auto& compiledPatterns = patterns();
    Redaction result;
    const icu::UnicodeString original = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Addresses first, so their digits are never read as a phone number.
    const icu::UnicodeString withoutAddresses = replaced(
        *compiledPatterns.email, original, icu::UnicodeString(u"[email]"),
        [](std::int32_t, std::int32_t) { return true; }, result.count);
    const icu::UnicodeString withoutNumbers = replaced(
        *compiledPatterns.phone, withoutAddresses, icu::UnicodeString(u"[phone]"),
        [&](std::int32_t start, std::int32_t end) {
            // The pattern counts separators towards its length, so a match may hold too few
            // digits: "12 34 56 78" matches with eight and stays as it is. The offsets belong to
            // withoutAddresses, the text this pass scans; in the original they would be off once
            // an address has been replaced.
            return digitsIn(withoutAddresses, start, end) >= minPhoneDigits;
        },
        result.count);
    result.text = utf8(withoutNumbers);
    return result;
}

std::string redact(std::string_view text) {
    return redacted(text).text;
}

// Runs the whole redaction again just for the figure; a caller that needs both text and count gets
// them from one call to redacted.
std::int64_t redactionCount(std::string_view text) {
    return redacted(text).count;
}

// A text within the limit comes back as it is, without a break iterator being made. If even the
// first character is too long, the result is empty.
std::string clamp(std::string_view text, std::int64_t limit) {
    if (utf16Length(text) <= limit) return std::string(text);
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    platform::precondition(U_SUCCESS(status), "TranscriptPayload: no character break iterator");
    characters->setText(units);
    std::int32_t end = 0;
    // DONE is negative and would pass the limit test, so it is checked first. With a limit of 3,
    // "ab" and a two-unit emoji have boundaries 1, 2 and 4; the walk stops at 4 and "ab" is kept.
    for (std::int32_t boundary = characters->next();
         boundary != icu::BreakIterator::DONE && boundary <= limit; boundary = characters->next()) {
        end = boundary;
    }
    return utf8(units.tempSubString(0, end));
}

std::vector<APITranscriptLine> lines(const std::vector<OrvoUI::Model::TranscriptLine>& input,
                                     const SpeakerName& speakerName,
                                     std::optional<double> endOfLast) {
    std::vector<APITranscriptLine> out;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto& line = input[i];
        // Redaction comes before the cut, since an address cut in half might no longer match and
        // would go out in part. Trimming before the cut keeps leading blanks from using up the
        // limit.
        std::string text = clamp(trimmed(redact(line.plainText(false))), maxLineText);
        if (text.empty()) continue;
        const double start = static_cast<double>(line.seconds());
        // Looks at the next input line even if that one is dropped later, so a dropped line leaves
        // a gap in time instead of stretching its neighbour. Starts of 10, 14 and 12 with
        // endOfLast 20 give 10–14, 14–14 and 12–20; without endOfLast the last is 12–12.
        const double next = i + 1 < input.size() ? static_cast<double>(input[i + 1].seconds())
                                                 : endOfLast.value_or(start);
        out.push_back(APITranscriptLine{line.id, start, std::max(start, next),
                                        clamp(redact(speakerName(line.speakerID)), maxSpeakerName),
                                        std::move(text)});
    }
    return out;
}

// Only the line texts count towards the total, not the speaker names. If the first line alone is
// over the limit, the result is empty.
std::vector<APITranscriptLine> firstFitting(const std::vector<APITranscriptLine>& input) {
    std::int64_t total = 0;
    std::size_t kept = 0;
    for (; kept < input.size() && kept < maxLines; ++kept) {
        total += utf16Length(input[kept].text);
        if (total > maxText) break;
    }
    return {input.begin(), input.begin() + static_cast<std::ptrdiff_t>(kept)};
}

std::vector<APITranscriptLine> latestFitting(const std::vector<APITranscriptLine>& input) {
    std::int64_t total = 0;
    std::size_t kept = 0;
    for (; kept < input.size() && kept < maxLines; ++kept) {
        // Walks back from the end, but the result keeps the input order. Were the limit 10,
        // lengths 6, 5 and 3 would give the last two lines here and only the first from
        // firstFitting.
        total += utf16Length(input[input.size() - 1 - kept].text);
        if (total > maxText) break;
    }
    return {input.end() - static_cast<std::ptrdiff_t>(kept), input.end()};
}

std::vector<std::vector<APITranscriptLine>> batches(const std::vector<APITranscriptLine>& input) {
    std::vector<std::vector<APITranscriptLine>> out;
    std::vector<APITranscriptLine> current;
    std::int64_t total = 0;
    for (const auto& line : input) {
        const auto length = utf16Length(line.text);
        // An empty batch takes any line, so no empty batch is ever pushed and an overlong line
        // still goes out. Were the limit 10, lengths 6, 5, 3, 12 and 1 would give {6}, {5, 3},
        // {12} and {1}.
        if (current.empty() || (current.size() < maxLines && total + length <= maxText)) {
            current.push_back(line);
            total += length;
            continue;
        }
        out.push_back(std::move(current));
        current = {line};
        total = length;
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

std::optional<API::LanguageHint> languageHint(
    const std::vector<OrvoUI::Model::TranscriptLine>& input) {
    using OrvoUI::Model::LineLanguage;
    if (input.empty()) return std::nullopt;
    std::set<LineLanguage> languages;
    // Lines that lines() would drop as empty still count here, because the hint is taken from the
    // transcript as given.
    for (const auto& line : input) languages.insert(line.language);
    if (languages == std::set<LineLanguage>{LineLanguage::en}) return API::LanguageHint::en;
    if (languages == std::set<LineLanguage>{LineLanguage::vi}) return API::LanguageHint::vi;
    return API::LanguageHint::mixed;
}

std::optional<std::vector<std::string>> glossary(const std::vector<std::string>& terms) {
    std::vector<std::string> kept;
    for (const auto& term : terms) {
        // The cap counts terms kept, not terms looked at, so rejected ones take no place.
        // Duplicates are kept and each takes one.
        if (kept.size() == maxGlossaryTerms) break;
        std::string clean = trimmed(redact(term));
        // A term that is too long is skipped, not cut as a speaker name is. The length is taken
        // after redaction, so a long address counts only as its marker.
        if (clean.empty() || utf16Length(clean) > maxGlossaryTerm) continue;
        kept.push_back(std::move(clean));
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace OrvoBackend::Adapters::TranscriptPayload
