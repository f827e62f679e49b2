#pragma once
// Content keys of machine translations and the SHA-256 fingerprint of texts.
// Keys are stored in the library, so every byte of their input is fixed.

#include <string>
#include <string_view>

namespace OrvoUI::Model::TranslationHash {

// Version of the text preparation rule, written into every source key.
inline constexpr int preparationVersion = 1;

// SHA-256 of the UTF-8 bytes as 64 lower-case hexadecimal digits.
std::string sha256(std::string_view text);

// The cache key of a translation: sha256 of
// "engine|1|source|target|normalised text", where the text is lower-cased
// (full, locale-free mapping) and its white space collapsed to single spaces.
std::string sourceKey(std::string_view text, std::string_view sourceLanguage,
                      std::string_view target, std::string_view engine);

}  // namespace OrvoUI::Model::TranslationHash
