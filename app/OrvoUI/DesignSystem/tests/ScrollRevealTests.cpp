/*
 * Checks revealOffset, which works out the scroll offset that brings a span into view, with plain
 * numbers and no QML. The span is first widened by its room before and after; if it then fits in
 * the view the offset stays, otherwise the nearer edge is aligned. A span too long for the view
 * shows its start, and the result is held between 0 and content less view.
 */
#include "OrvoUI/DesignSystem/Components/ScrollReveal.h"

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// A 100-point view over 500 points of content, resting at 200.
TEST(ScrollReveal, MovesTheLeastThatShowsTheSpanWithItsRoomAndStaysInTheContent) {
    struct Case {
        const char* what;
        double offset, start, size, before, after, expected;
    };
    const std::vector<Case> cases{
        {"a span in sight stays put", 200, 220, 30, 0, 0, 200},
        {"its room in sight too", 200, 210, 30, 10, 10, 200},
        {"a span whose room above is hidden", 200, 205, 30, 10, 0, 195},
        {"above the view: its start at the top", 200, 120, 30, 0, 0, 120},
        {"above, with room", 200, 120, 30, 18, 28, 102},
        {"below the view: its end at the bottom", 200, 320, 30, 0, 0, 250},
        {"below, with room", 200, 320, 30, 18, 28, 278},
        {"half hidden below", 200, 280, 40, 0, 0, 220},
        {"longer than the view: its start first", 200, 320, 160, 10, 10, 310},
        {"longer, above the view", 200, 40, 300, 0, 0, 40},
        {"near the content's start", 200, 5, 20, 18, 0, 0},
        {"near the content's end", 200, 470, 30, 0, 28, 400},
        {"past the content's end", 200, 490, 40, 0, 0, 400},
    };
    // "Below, with room" ends at 320 + 30 + 28 = 378, less the view's 100 gives 278. "Near the
    // content's end" would give 428 and is held at 500 - 100 = 400.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(revealOffset(c.offset, 100, 500, c.start, c.size, c.before, c.after),
                         c.expected)
            << c.what;
    }
}

TEST(ScrollReveal, ContentShorterThanTheViewNeverScrolls) {
    // Content of 60 less a view of 100 is negative, so the upper bound has to be held at 0.
    EXPECT_DOUBLE_EQ(revealOffset(0, 100, 60, 40, 30, 10, 10), 0);
    // An offset left over from longer content goes back within bounds.
    EXPECT_DOUBLE_EQ(revealOffset(30, 100, 60, 40, 10, 0, 0), 0);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
