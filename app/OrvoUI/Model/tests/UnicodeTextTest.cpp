/*
 * Checks the text primitives: splitting UTF-8 into grapheme clusters, collapsing white space,
 * converting between UTF-8 and scalars, character properties and a small regular expression
 * wrapper. The cluster tests compare string views, which own no bytes, so the texts behind them
 * must stay alive until the comparison. Malformed input is part of the contract, with bytes kept
 * by the splitter and replaced by the converters.
 */
#include "OrvoUI/Model/UnicodeText.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

// Clusters that join an ASCII character to its neighbours, which a walk
// that takes ASCII a byte at a time must leave to the break rules.
TEST(UnicodeText, ClustersAroundAsciiFollowTheBreakRules) {
    using Clusters = std::vector<std::string_view>;
    struct Case {
        const char* name;
        std::string text;
        Clusters clusters;
    };
    // CR LF is one cluster, and a mark cannot attach to it, so the mark that follows stands alone.
    // Four regional indicators pair from the left into two flags. Literals are split after escapes
    // such as "\x81" because a hex escape would otherwise take the following "b" as a further
    // digit.
    const std::vector<Case> cases = {
        {"mark on a delimiter",
         ",\xCC\x81"
         "b",
         {",\xCC\x81", "b"}},
        {"prepended mark",
         "\xD8\x80"
         "12",
         {"\xD8\x80"
          "1",
          "2"}},
        {"mark after CR LF", "\r\n\xCC\x81", {"\r\n", "\xCC\x81"}},
        {"lone CR then LF apart", "a\r", {"a", "\r"}},
        {"flags between letters",
         "x\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7y",
         {"x", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "y"}},
        {"joined emoji",
         "a\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
         "b",
         {"a", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::graphemes(c.text), c.clusters) << c.name;
    }
    // Marks near and far apart: the ASCII between stays one byte a cluster.
    for (const std::size_t gap : {std::size_t{3}, std::size_t{100}}) {
        // With a gap of 3 the text is "e" plus mark, "aaa", "e" plus mark, "aaa", CR LF, which
        // makes 9 clusters; with 100 it makes 203.
        const std::string run(gap, 'a');
        std::string text = "e\xCC\x81";
        text += run;
        text += "e\xCC\x81";
        text += run;
        text += "\r\n";
        Clusters expected{"e\xCC\x81"};
        for (std::size_t i = 0; i < gap; ++i) expected.emplace_back("a");
        expected.emplace_back("e\xCC\x81");
        for (std::size_t i = 0; i < gap; ++i) expected.emplace_back("a");
        expected.emplace_back("\r\n");
        EXPECT_EQ(unicode::graphemes(text), expected) << gap;
    }
}

TEST(UnicodeText, CharactersAndWhiteSpace) {
    EXPECT_EQ(unicode::graphemes("a\r\nb"), (std::vector<std::string_view>{"a", "\r\n", "b"}));
    EXPECT_EQ(unicode::graphemes("e\xCC\x81!"), (std::vector<std::string_view>{"e\xCC\x81", "!"}));
    EXPECT_TRUE(unicode::graphemes("").empty());
    // Invalid bytes still cover the whole text.
    std::string joined;
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that "b" does not
    // complete. Joining the clusters shows that no byte is lost or replaced, without fixing where
    // the cuts fall.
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
    // A lone surrogate (0xD800) and a value past U+10FFFF have no UTF-8 form, so each becomes
    // U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(unicode::utf8(std::u32string{0xE9, 0xD800, 0x110000}),
              "\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(unicode::isAlphanumeric(0x0301));  // marks count
    EXPECT_FALSE(unicode::isAlphanumeric(U'-'));
    EXPECT_TRUE(unicode::isSpaceSeparator(0x00A0));
    EXPECT_FALSE(unicode::isSpaceSeparator(U'\t'));
    // Zero stands for "no scalar", so a caller cannot tell an empty text from one that starts with
    // U+0000.
    EXPECT_EQ(unicode::firstScalar(""), 0u);
    // "\z" matches at the very end alone, so "aab" fails although its first two letters satisfy
    // "^a+".
    const unicode::Regex r("^a+\\z");
    EXPECT_EQ(r.find("aaa"), true);
    EXPECT_EQ(r.find("aab"), false);
}
