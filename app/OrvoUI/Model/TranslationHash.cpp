/*
 * Joins everything a translation depends on into one string and hashes it, so a change of engine,
 * rule version or language leads to another key.
 */
#include "OrvoUI/Model/TranslationHash.h"

#include "Crypto/Crypto.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

namespace OrvoUI::Model::TranslationHash {

std::string sha256(std::string_view text) {
    return platform::crypto::hex(platform::crypto::sha256(text));
}

std::string sourceKey(std::string_view text, std::string_view sourceLanguage,
                      std::string_view target, std::string_view engine) {
    std::string key;
    key.append(engine).append("|").append(std::to_string(preparationVersion)).append("|");
    key.append(sourceLanguage).append("|").append(target).append("|");
    // " Hello  World" and "hello world" both become "hello world" here and so share a key.
    key.append(unicode::collapseWhiteSpace(platform::text::lowercased(text)));
    return sha256(key);
}

}  // namespace OrvoUI::Model::TranslationHash
