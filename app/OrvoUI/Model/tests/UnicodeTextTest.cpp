#include "OrvoUI/Model/UnicodeText.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

TEST(UnicodeText, CharactersAndWhiteSpace) {
    EXPECT_EQ(unicode::graphemes("a\r\nb"), (std::vector<std::string_view>{"a", "\r\n", "b"}));
    EXPECT_EQ(unicode::graphemes("e\xCC\x81!"), (std::vector<std::string_view>{"e\xCC\x81", "!"}));
    EXPECT_TRUE(unicode::graphemes("").empty());
    // Invalid bytes still cover the whole text.
    std::string joined;
    for (std::string_view c : unicode::graphemes("a\xFF\xC3"
                                                 "b"))
        joined += c;
    EXPECT_EQ(joined,
              "a\xFF\xC3"
              "b");

    struct Case {
        std::string text, collapsed;
    };
    const std::vector<Case> cases = {
        {"  a \t b\r\n\r\nc  ", "a b c"},
        {"a \xCC\x81"
         "b",
         "a b"},  // a space carrying a combining mark is white space as a whole
        {"a\xC2\x85"
         "b\xE2\x80\xA9"
         "c\xE1\x9A\x80"
         "d",
         "a b c d"},
        {"a\xE2\x80\x8B"
         "b",
         "a\xE2\x80\x8B"
         "b"},  // a zero-width space is no White_Space
        {"\xE3\x80\x80", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode::collapseWhiteSpace(c.text), c.collapsed) << c.text;
}

TEST(UnicodeText, ScalarsAndProperties) {
    EXPECT_EQ(unicode::scalars("a\xC3\xA9\xF0\x9F\x98\x80\xFF"),
              (std::u32string{U'a', 0xE9, 0x1F600, 0xFFFD}));
    EXPECT_EQ(unicode::utf8(std::u32string{0xE9, 0xD800, 0x110000}),
              "\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(unicode::isAlphanumeric(0x0301));  // marks count
    EXPECT_FALSE(unicode::isAlphanumeric(U'-'));
    EXPECT_TRUE(unicode::isSpaceSeparator(0x00A0));
    EXPECT_FALSE(unicode::isSpaceSeparator(U'\t'));
    EXPECT_EQ(unicode::firstScalar(""), 0u);
    const unicode::Regex r("^a+\\z");
    EXPECT_EQ(r.find("aaa"), true);
    EXPECT_EQ(r.find("aab"), false);
}
