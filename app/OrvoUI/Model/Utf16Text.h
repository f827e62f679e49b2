#pragma once
// UTF-16 views of UTF-8 text, for offsets that count UTF-16 units as the
// editor's text does. Invalid UTF-8 decodes as U+FFFD, one unit for each
// byte sequence ICU finds invalid, the same in every function here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::utf16 {

std::u16string fromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

// The UTF-16 text of a UTF-8 string with, for every byte offset (and the end),
// the UTF-16 offset of the scalar that byte belongs to, so that byte
// positions convert in constant time.
struct Index {
    explicit Index(std::string_view utf8);
    std::u16string text;
    std::vector<std::uint32_t> unitOfByte;  // bytes + 1 entries
};

// Whether `offset` lies between two scalars of `text` (not inside a pair).
bool isBoundary(std::u16string_view text, std::size_t offset);

}  // namespace OrvoUI::Model::utf16
