#include "Text/Text.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Text, GraphemeCountAndCut) {
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t cut;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"", 0, 3, ""},
        {"abc", 3, 2, "ab"},
        {"cafe\xCC\x81!", 5, 4, "cafe\xCC\x81"},  // e + combining acute stays whole
        {"a\xCC\x81\xCC\x82"
         "b",
         2, 1, "a\xCC\x81\xCC\x82"},  // two marks on one base
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
         "x",
         2, 1, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // thumbs up + skin tone
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1, 1,
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},  // ZWJ family
        {"\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7", 2, 1,
         "\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3"},  // two flags
        {"\r\n\r\n", 2, 1, "\r\n"},
        {"abc", 3, 10, "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
        EXPECT_EQ(graphemePrefix(c.text, c.cut), c.prefix) << c.text;
    }
}

TEST(Text, FullUnicodeCasingAndNormalForms) {
    EXPECT_EQ(lowercased("ÀÉÎ ĐỨC"), "àéî đức");
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(lowercased("ΣΑΣ"), "σας");  // final sigma needs context, not a table lookup
    EXPECT_EQ(nfc("cafe\xCC\x81"), "caf\xC3\xA9");
    EXPECT_EQ(nfd("caf\xC3\xA9"), "cafe\xCC\x81");
    EXPECT_EQ(nfkc("\xEF\xBC\xA1\xEF\xBD\x82 cafe\xCC\x81 \xEF\xAC\x81"), "Ab caf\xC3\xA9 fi");
    EXPECT_EQ(nfc("\xEF\xAC\x81"), "\xEF\xAC\x81");  // only the compatibility form folds a ligature
}

TEST(Text, LooseComparisonIgnoresCaseAndDiacritics) {
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("Café", "CAFE"));
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("Đức", "duc"));
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("cafe", "cafes"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("Weekly Café sync", "cafe s"));
    EXPECT_FALSE(containsIgnoringCaseAndDiacritics("Weekly sync", "café"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("anything", ""));
}

TEST(Text, Utf8Validation) {
    EXPECT_EQ(scalars("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    EXPECT_EQ(scalars("a\xFF\xC3"), U"a\uFFFD\uFFFD");
    EXPECT_TRUE(isValidUtf8("plain é 👍"));
    EXPECT_FALSE(isValidUtf8("\xC3"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // a UTF-16 surrogate
}

TEST(Text, TrimmingHorizontalAndAllWhiteSpace) {
    struct Case {
        std::string text;
        std::string horizontal;
        std::string white;
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  ", "a b", "a b"},
        // tab, no-break space, ideographic space
        {"\t\xC2\xA0x\xE3\x80\x80", "x", "x"},
        // line breaks are not horizontal space
        {"\n x \r\n", "\n x \r\n", "x"},
        // line and paragraph separators
        {" \xE2\x80\xA8x\xE2\x80\xA9 ", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
        // the zero-width space is a format character, not space
        {"\xE2\x80\x8Bx ", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
        // a cut sequence and stray continuation bytes stop the trimming on both ends
        {" \xC3 ", "\xC3", "\xC3"},
        {" \x80\xA0 ", "\x80\xA0", "\x80\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmedHorizontalSpace(c.text), c.horizontal) << c.text;
        EXPECT_EQ(trimmedWhiteSpace(c.text), c.white) << c.text;
    }
    // The result is a view into the text, not a copy.
    const std::string text = " kept ";
    EXPECT_EQ(trimmedWhiteSpace(text).data(), text.data() + 1);
}
