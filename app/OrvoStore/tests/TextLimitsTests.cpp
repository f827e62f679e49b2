/*
 * Checks that limitedText cuts at whole user-visible characters while obeying two limits,
 * characters and code points, and that sqliteLength agrees with SQLite's own count.
 */
#include "OrvoStore/TextLimits.h"

#include "OrvoStore/SQLite/Connection.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

TEST(TextLimits, CutsAtWholeCharactersWithinBothLimits) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F"
        "\x91\xA7";                          // one character, five code points
    const std::string accent = "e\xCC\x81";  // one character, two code points
    struct Case {
        std::string text;
        std::size_t characters, points;
        std::string expected;
    };
    // Whichever limit is reached first decides. "a" plus the family needs 1 + 5 = 6 points: a
    // limit of 5 drops the whole family and leaves "a", a limit of 6 keeps it, and a limit of 2
    // characters stops just before "b".
    const std::vector<Case> cases = {
        {"", 0, 0, ""},
        {"abc", 3, 3, "abc"},
        {"abcd", 3, 10, "abc"},
        {"abcd", 10, 2, "ab"},
        {accent + accent + accent, 2, 10, accent + accent},
        {accent + accent + accent, 10, 5, accent + accent},
        {accent + accent, 10, 3, accent},
        {"a" + family + "b", 10, 5, "a"},
        {"a" + family + "b", 10, 6, "a" + family},
        {"a" + family + "b", 2, 100, "a" + family},
        {"\xC3\xA9t\xC3\xA9", 3, 3, "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        const auto cut = limitedText(c.text, c.characters, c.points);
        EXPECT_EQ(cut, c.expected) << c.text << " " << c.characters << "/" << c.points;
        EXPECT_LE(sqliteLength(cut), c.points);
    }
    // Bytes that are not UTF-8 count as SQLite itself counts them.
    SQLite::Connection sqlite(":memory:", false);
    // SQLite's length() supplies the expected number, so none is written here. The first literal
    // is split because "a" is a hex digit and would otherwise be read as part of the \xFE escape.
    for (const std::string& text : {std::string("\xFF\xFE"
                                                "a"),
                                    std::string("\x80\x80"), std::string("\xC3\x80\x80"),
                                    std::string("\xE1\xBB"), family, accent, std::string("plain")})
        EXPECT_EQ(sqliteLength(text),
                  static_cast<std::size_t>(sqlite.scalarInt("SELECT length(?)", {text})))
            << text;
}

}  // namespace
}  // namespace OrvoStore
