#include "OrvoUI/Model/TranslationHash.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

TEST(TranslationHash, Sha256PublishedVectors) {
    EXPECT_EQ(TranslationHash::sha256(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(TranslationHash::sha256("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(TranslationHash, SourceKeyIsTheDigestOfTheKeyText) {
    // The worked example: the key text is "m2m100|1|en|vi|good morning".
    const std::string key = TranslationHash::sourceKey("  Good   Morning\n", "en", "vi", "m2m100");
    EXPECT_EQ(key, TranslationHash::sha256("m2m100|1|en|vi|good morning"));
    EXPECT_EQ(key, "b59d3e82a774175586a7e69a7e8a9a55bdb3879fcf1a9da1cbdb84c5dd884c95");
}

TEST(TranslationHash, NormalisationOfTheText) {
    struct Case {
        std::string text;
        std::string normalised;
    };
    const std::vector<Case> cases = {
        {"Hello World", "hello world"},
        {"hello   world", "hello world"},
        {" HELLO\tWORLD\n", "hello world"},
        {"", ""},
        {" \t\r\n ", ""},
        {"a|b", "a|b"},  // no escaping
        {"a\xC2\xA0"
         "b",
         "a b"},  // no-break space
        {"a\xE3\x80\x80"
         "b",
         "a b"},            // ideographic space
        {"a\r\nb", "a b"},  // CR LF is one white-space character
        {"a \xCC\x81"
         "b",
         "a b"},  // a space carrying a combining mark is white space
        {"a\xE2\x80\xA8"
         "b\xC2\x85"
         "c",
         "a b c"},                                   // line separator, next line
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // full lower-casing, no normal form
        {"\xE1\xBA\x9E", "\xC3\x9F"},                // capital sharp s
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslationHash::sourceKey(c.text, "en", "vi", "m2m100"),
                  TranslationHash::sha256("m2m100|1|en|vi|" + c.normalised))
            << c.text;
    }
}

TEST(TranslationHash, EveryFieldChangesTheKey) {
    const std::string base = TranslationHash::sourceKey("text", "en", "vi", "m2m100");
    EXPECT_NE(base, TranslationHash::sourceKey("text", "vi", "vi", "m2m100"));
    EXPECT_NE(base, TranslationHash::sourceKey("text", "en", "en", "m2m100"));
    EXPECT_NE(base, TranslationHash::sourceKey("text", "en", "vi", "other"));
    // Languages and engine enter unchanged.
    EXPECT_NE(base, TranslationHash::sourceKey("text", "EN", "vi", "m2m100"));
    EXPECT_NE(base, TranslationHash::sourceKey("text", "en", "vi ", "m2m100"));
    // Precomposed and decomposed forms are different texts.
    EXPECT_NE(TranslationHash::sourceKey("caf\xC3\xA9", "fr", "en", "m2m100"),
              TranslationHash::sourceKey("cafe\xCC\x81", "fr", "en", "m2m100"));
}
