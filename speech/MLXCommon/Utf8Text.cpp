/*
 * Splits UTF-8 text into user-perceived characters with ICU's break iterator, and rewrites invalid
 * bytes as replacement characters. The two are independent: graphemes returns views, so the
 * caller's text must outlive them, while repaired builds a new string.
 */
#include "MLXCommon/Utf8Text.h"

#include "Text/Text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace MLXCommon::utf8 {

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    if (text.empty()) return out;
    UErrorCode status = U_ZERO_ERROR;
    // Declared before the iterator that reads through it, so it is closed after it.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status),
        &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_SUCCESS(status)) ubrk_setUText(breaks.get(), utext.get(), &status);
    // One status runs through all three ICU calls, so a failure in any of them ends up here.
    if (U_FAILURE(status)) {
        // No break data: fall back to one character per code point.
        std::int32_t i = 0;
        const auto length = static_cast<std::int32_t>(text.size());
        while (i < length) {
            const std::int32_t start = i;
            UChar32 c;
            // Moves i forward even over an invalid byte, so the loop ends and no byte is dropped.
            U8_NEXT(text.data(), i, length, c);
            out.push_back(text.substr(start, i - start));
        }
        return out;
    }
    // With a UTF-8 UText, break positions are byte offsets.
    std::int32_t start = ubrk_first(breaks.get());
    // Each break ends one piece and starts the next: "e", a two-byte combining accent and "x"
    // break at 0, 3 and 4, giving pieces of 3 and 1 bytes.
    for (std::int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE;
         start = end, end = ubrk_next(breaks.get())) {
        out.push_back(text.substr(start, end - start));
    }
    return out;
}

std::string repaired(std::string_view bytes) {
    // Decode with maximal-subpart substitution, then encode again.
    std::string out;
    out.reserve(bytes.size());
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    while (i < length) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        // U8_NEXT reports an invalid sequence as a negative value. The bytes 61 E2 82 62 come out
        // as "a", one U+FFFD and "b".
        if (c < 0) c = 0xFFFD;
        char buffer[4];
        std::int32_t n = 0;
        // Writes without a bounds check; four bytes hold the longest UTF-8 form.
        U8_APPEND_UNSAFE(buffer, n, c);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::string trimmedHorizontalSpace(std::string_view text) {
    return std::string(platform::text::trimmedHorizontalSpace(text));
}

}  // namespace MLXCommon::utf8
