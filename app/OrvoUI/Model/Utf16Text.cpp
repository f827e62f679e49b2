/*
 * Converts between UTF-8 and UTF-16 with ICU's macros, putting U+FFFD wherever the input is
 * invalid. The index constructor is the one UTF-8 decoder here and the plain conversion takes its
 * text, so both count the same units.
 */
#include "OrvoUI/Model/Utf16Text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace OrvoUI::Model::utf16 {

Index::Index(std::string_view utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    text.reserve(utf8.size());
    unitOfByte.resize(utf8.size() + 1);
    int32_t i = 0;
    while (i < length) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT_OR_FFFD(s, i, length, c);
        const auto unit = static_cast<std::uint32_t>(text.size());
        // Every byte of a sequence gets the unit where its scalar starts: "aé😀" has 7 bytes and
        // fills 0,1,1,2,2,2,2, with 4 as the end entry.
        for (int32_t b = begin; b < i; ++b) unitOfByte[static_cast<std::size_t>(b)] = unit;
        if (c <= 0xFFFF) {
            text.push_back(static_cast<char16_t>(c));
        } else {
            text.push_back(static_cast<char16_t>(U16_LEAD(c)));
            text.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    unitOfByte[utf8.size()] = static_cast<std::uint32_t>(text.size());
}

std::u16string fromUtf8(std::string_view utf8) {
    return Index(utf8).text;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        // An unpaired surrogate comes out of the step above as itself and would be written as
        // three bytes that are not UTF-8.
        if (U_IS_SURROGATE(c)) c = 0xFFFD;
        uint8_t buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, c);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

bool isBoundary(std::u16string_view text, std::size_t offset) {
    // Both ends are boundaries and an offset past the end is not; returning here also keeps the
    // two reads below in range.
    if (offset == 0 || offset >= text.size()) return offset <= text.size();
    return !(U16_IS_LEAD(text[offset - 1]) && U16_IS_TRAIL(text[offset]));
}

}  // namespace OrvoUI::Model::utf16
