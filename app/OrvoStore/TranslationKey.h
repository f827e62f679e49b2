#pragma once
// The two keys under which the library finds translations again: the source
// key of a line's text (the same in every meeting) and the span key of a
// paragraph's lines. Both are lower-case hexadecimal SHA-256 digests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoStore::TranslationKey {

inline constexpr std::int64_t preparationVersion = 1;

// The app model's source key, under the store's name: one rule, so the keys
// the store holds are those the translation coordinator computes.
std::string source(std::string_view text, std::string_view sourceLanguage, std::string_view target,
                   std::string_view engine);

// sha256 of the target, "|", then per line its id, U+001F and its text
// unchanged, the lines joined by U+001E in paragraph order.
std::string span(const std::vector<std::pair<std::string, std::string>>& lines,
                 std::string_view target);

}  // namespace OrvoStore::TranslationKey
