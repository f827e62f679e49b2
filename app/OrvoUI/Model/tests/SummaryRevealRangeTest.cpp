// The stretch a replaced text fades in, the selection across the change and
// the fade's curve.

#include "OrvoUI/Model/SummaryRevealRange.h"

#include <gtest/gtest.h>

#include <string>

using namespace OrvoUI::Model;

namespace {

// Flattens a range into location and length, so that EXPECT_EQ can compare it and print both
// numbers on a failure. The second number is a length, not an end.
std::pair<std::int64_t, std::int64_t> revealPair(UTF16Range range) {
    return {range.location, range.length};
}

}  // namespace

TEST(SummaryRevealRange, TheChangedStretchNeverSplitsACharacter) {
    struct Case {
        const char* what;
        std::u16string previous, current;
        std::pair<std::int64_t, std::int64_t> expected;
    };
    // Expected pairs are location and length in the current text, in UTF-16 units. The two emoji
    // share their high surrogate, so a plain unit comparison would start at 3, inside the pair;
    // the stretch has to be {2, 2}. In "cafe" plus U+0301 the first four units are equal, yet the
    // mark belongs to the "e", so the stretch begins at 3.
    const Case cases[] = {
        {"equal", u"Hello", u"Hello", {5, 0}},
        {"a paragraph appended", u"One\n", u"One\nTwo", {4, 3}},
        {"deleted at the end", u"One two", u"One", {3, 0}},
        {"a middle word", u"the quick fox", u"the slow fox", {4, 4}},
        {"from nothing", u"", u"Xin", {0, 3}},
        {"an emoji changed", u"a \U0001F600 b", u"a \U0001F603 b", {2, 2}},
        {"a combining mark added", u"cafe", u"cafe\u0301", {3, 2}},
        {"a mark on the shared letter", u"e", u"e\u0301", {0, 2}},
        {"an emoji appended after a family",
         u"\U0001F468\u200D\U0001F469",
         u"\U0001F468\u200D\U0001F469\U0001F600",
         {5, 2}},
        {"a repeated letter", u"aa", u"aaa", {2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(revealPair(SummaryRevealRange::changedRange(c.previous, c.current)), c.expected)
            << c.what;
    }
}

TEST(SummaryRevealRange, ASelectionMovesWithTheChangeAndStaysInTheText) {
    const std::u16string previous = u"the quick fox";  // "quick" at 4..9
    const std::u16string current = u"the slow fox";    // "slow" at 4..8
    struct Case {
        const char* what;
        UTF16Range selected;
        std::pair<std::int64_t, std::int64_t> expected;
    };
    // The change makes the word one unit shorter, so positions after it move back by one: 11
    // becomes 10. The selection {2, 9} ends at 11, which becomes 10, leaving length 8. {12, 40} is
    // first cut to the old length of 13, then both ends move, which gives {11, 1}.
    const Case cases[] = {
        {"a caret before", {2, 0}, {2, 0}},
        {"a caret at the start", {4, 0}, {4, 0}},
        {"a caret after", {11, 0}, {10, 0}},
        {"a caret inside, never beyond", {8, 0}, {8, 0}},
        {"a caret inside", {5, 0}, {5, 0}},
        {"a selection over the change", {2, 9}, {2, 8}},
        {"a selection past the end", {12, 40}, {11, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(revealPair(SummaryRevealRange::selection(c.selected, previous, current)),
                  c.expected)
            << c.what;
    }
}

TEST(SummaryRevealRange, TheFadeEasesOutToTheColoursOwnOpacity) {
    EXPECT_DOUBLE_EQ(SummaryRevealRange::opacity(1, 0), 0);
    // At 0.08, half of the 0.16 where the fade is complete, the factor is already 0.75 rather than
    // 0.5: 1 - 0.5 * 0.5. The first argument scales it, so 0.5 gives 0.375 at the same moment.
    EXPECT_DOUBLE_EQ(SummaryRevealRange::opacity(1, 0.08), 0.75);
    EXPECT_DOUBLE_EQ(SummaryRevealRange::opacity(0.5, 0.08), 0.375);
    EXPECT_DOUBLE_EQ(SummaryRevealRange::opacity(0.8, 0.16), 0.8);
    EXPECT_DOUBLE_EQ(SummaryRevealRange::opacity(0.8, 3), 0.8);
}
