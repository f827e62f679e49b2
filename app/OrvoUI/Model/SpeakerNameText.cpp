#include "OrvoUI/Model/SpeakerNameText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace OrvoUI::Model::SpeakerNameText {
namespace {

icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Escapes every ASCII character other than letters and digits, so the name
// matches only itself; a backslash before such a character is always a
// literal in ICU's syntax. Other characters carry no meaning there.
icu::UnicodeString escapedPattern(const icu::UnicodeString& name) {
    icu::UnicodeString out;
    for (int32_t i = 0; i < name.length(); ++i) {
        const char16_t c = name.charAt(i);
        const bool asciiAlphanumeric =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (c < 0x80 && !asciiAlphanumeric) out.append(u'\\');
        out.append(c);
    }
    return out;
}

}  // namespace

std::string replacing(std::string_view oldName, std::string_view newName, std::string_view text) {
    if (oldName.empty() || oldName == newName || text.find(oldName) == std::string_view::npos) {
        return std::string(text);
    }
    const icu::UnicodeString pattern = icu::UnicodeString(u"(?<![\\p{L}\\p{N}])") +
                                       escapedPattern(fromUtf8(oldName)) +
                                       icu::UnicodeString(u"(?![\\p{L}\\p{N}])");
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, 0, parseError, status));
    if (U_FAILURE(status) || !compiled) return std::string(text);

    const icu::UnicodeString input = fromUtf8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return std::string(text);

    // The new name is copied in literally, so "$1" or "\" in it stand for themselves.
    const icu::UnicodeString replacement = fromUtf8(newName);
    icu::UnicodeString out;
    int32_t copiedUpTo = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        out.append(input, copiedUpTo, start - copiedUpTo);
        out.append(replacement);
        copiedUpTo = end;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.append(input, copiedUpTo, input.length() - copiedUpTo);
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace OrvoUI::Model::SpeakerNameText
