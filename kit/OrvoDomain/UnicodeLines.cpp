/*
 * Splits UTF-8 text in one pass over its code points, with a shared walker that reports byte
 * ranges and callers that decide whether empty ranges count. The split pieces are views into the
 * caller's text, which must outlive them.
 */
#include "OrvoDomain/UnicodeLines.h"

#include "Text/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace OrvoDomain::unicode {

namespace {

bool isNewline(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Calls piece(begin, end) for the runs between characters matching `split`.
template <class Pred, class Piece>
void forEachPiece(std::string_view s, Pred split, Piece piece) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t start = 0, i = 0;
    while (i < length) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for ill-formed bytes; they never split and stay inside
        // their piece.
        if (c >= 0 && split(c)) {
            piece(start, at);
            start = i;
        }
    }
    // The tail is reported even when empty, so splitAtNewlines turns "a\n" into "a" and "", and
    // empty input into one empty piece.
    piece(start, length);
}

}  // namespace

std::string_view trimmed(std::string_view s) {
    return platform::text::trimmedWhiteSpace(s);
}

std::vector<std::string_view> splitAtWhitespace(std::string_view s) {
    std::vector<std::string_view> pieces;
    forEachPiece(
        s, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; },
        [&](int32_t b, int32_t e) {
            if (e > b) pieces.push_back(s.substr(b, e - b));
        });
    return pieces;
}

std::vector<std::string_view> splitAtNewlines(std::string_view s) {
    std::vector<std::string_view> pieces;
    forEachPiece(s, isNewline, [&](int32_t b, int32_t e) { pieces.push_back(s.substr(b, e - b)); });
    return pieces;
}

}  // namespace OrvoDomain::unicode
