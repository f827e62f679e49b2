/*
 * Reduces typed names to a comparable form and derives initials from them. A name passes through a
 * fixed chain: the Vietnamese d with stroke is replaced, width forms are folded, then case and
 * accents, and finally white space. Two names match when the ends of that chain are equal and not
 * empty.
 */
#include "OrvoUI/Model/SpeakerName.h"

#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace OrvoUI::Model::SpeakerName {
namespace {

// Full-width and half-width forms become their ordinary characters ("Ａ" to
// "A", half-width katakana to katakana); nothing else is touched.
std::string foldWidth(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    std::string out;
    for (char32_t c : unicode::scalars(text)) {
        const auto type = static_cast<UDecompositionType>(
            u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE));
        icu::UnicodeString decomposed;
        // If the normalizer could not be obtained or a character has no decomposition, the
        // character is kept as it is.
        if (U_SUCCESS(status) && nfkd && (type == U_DT_WIDE || type == U_DT_NARROW) &&
            nfkd->getDecomposition(static_cast<UChar32>(c), decomposed)) {
            decomposed.toUTF8String(out);
        } else {
            unicode::appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace

std::string key(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (char32_t c : unicode::scalars(name)) {
        // Unicode gives "đ" no decomposition into "d" and a mark, so it is swapped explicitly.
        unicode::appendUtf8(text, c == U'đ' ? U'd' : c == U'Đ' ? U'D' : c);
    }
    return unicode::collapseWhiteSpace(platform::text::foldCaseAndDiacritics(foldWidth(text)));
}

bool matches(std::string_view a, std::string_view b) {
    const std::string first = key(a);
    return !first.empty() && first == key(b);
}

std::string letterInitials(std::string_view name) {
    std::string initials;
    int taken = 0;
    std::size_t begin = 0;
    // Stepping past the last word sets begin to size + 1, which ends the loop; an empty name takes
    // one pass and adds nothing.
    while (begin <= name.size() && taken < 2) {
        std::size_t end = name.find(' ', begin);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view word = name.substr(begin, end - begin);
        if (!word.empty()) {
            // Takes a whole grapheme, so a combining accent stays with its letter, and tests its
            // first scalar. Words starting otherwise don't count towards the two: "3 anne marie"
            // gives "AM".
            const std::string_view first = unicode::graphemes(word).front();
            if (unicode::isAlphabetic(unicode::firstScalar(first))) {
                initials.append(first);
                ++taken;
            }
        }
        begin = end + 1;
    }
    return platform::text::uppercased(initials);
}

}  // namespace OrvoUI::Model::SpeakerName
