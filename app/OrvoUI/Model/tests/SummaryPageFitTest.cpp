// The page fitted to its viewport, and the reader's place kept across
// relayouts.

#include "OrvoUI/Model/SummaryPageFit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace OrvoUI::Model;

// Follows the page sizes from viewport to paper to text. In the first case 559 less two margins of
// 10 gives a paper of 539, 539 × 1.28 = 689.92 high, and 48 more make the page 737.92. In the long
// text, 1500.2 + 24 rounds up to 1525, and two paddings of 60 make the paper 1645.
TEST(SummaryPageFit, ThePaperFollowsTheViewportAndGrowsWithItsText) {
    // An empty rows value leaves the text height to used alone; otherwise the larger of the two
    // counts, as in the last case.
    struct Case {
        const char* what;
        double width, height, used;
        std::optional<double> rows;
        SummaryPageFit expected;
    };
    // margin, x, P, A, D, T, E, page height
    const Case cases[] = {
        {"559 wide: margins of 10", 559, 700, 300, {}, {10, 10, 539, 689.92, 60, 419, 324, 737.92}},
        {"560 wide: margins of 28", 560, 700, 300, {}, {28, 28, 504, 652, 60, 384, 324, 700}},
        {"under 140: a paper of 120 at 10", 100, 300, 10, {}, {10, 10, 120, 252, 24, 72, 80, 300}},
        {"a paper under 500: padding 24",
         400,
         300,
         10,
         {},
         {10, 10, 380, 486.4, 24, 332, 80, 534.4}},
        {"an empty document", 800, 1200, 0, {}, {28, 28, 744, 1152, 60, 624, 80, 1200}},
        {"900 wide paper: 1080 high at least",
         1400,
         600,
         0,
         {},
         {28, 250, 900, 1080, 60, 780, 80, 1128}},
        {"a long text", 800, 600, 1500.2, {}, {28, 28, 744, 1645, 60, 624, 1525, 1693}},
        {"rows below the text", 800, 600, 100, 1500, {28, 28, 744, 1644, 60, 624, 1524, 1692}},
    };
    for (const Case& c : cases) {
        const auto fit = SummaryPageFit::fit(c.width, c.height, c.used, c.rows);
        // No fit is a possible result, and the checks below dereference it.
        ASSERT_TRUE(fit) << c.what;
        EXPECT_DOUBLE_EQ(fit->margin, c.expected.margin) << c.what;
        EXPECT_DOUBLE_EQ(fit->paperX, c.expected.paperX) << c.what;
        EXPECT_DOUBLE_EQ(fit->paperWidth, c.expected.paperWidth) << c.what;
        // The two heights can come from a product with a fraction, so they get a small tolerance.
        EXPECT_NEAR(fit->paperHeight, c.expected.paperHeight, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(fit->padding, c.expected.padding) << c.what;
        EXPECT_DOUBLE_EQ(fit->textWidth, c.expected.textWidth) << c.what;
        EXPECT_DOUBLE_EQ(fit->textHeight, c.expected.textHeight) << c.what;
        EXPECT_NEAR(fit->pageHeight, c.expected.pageHeight, 1e-9) << c.what;
        // The narrowest paper, 120, less two paddings of 24 leaves 72.
        EXPECT_GE(fit->textWidth, 72) << c.what;
    }
    EXPECT_FALSE(SummaryPageFit::fit(0, 500, 10));
    EXPECT_FALSE(SummaryPageFit::fit(500, -1, 10));
}

TEST(SummaryReadingAnchor, AnchorsToTheParagraphAtTheTopAndComesBackToIt) {
    // Tops of the paragraphs in ascending order. An anchor is the index of the last one at or
    // above the offset, plus the distance from its top: 350 gives paragraph 2 and 50.
    const std::vector<double> tops{24, 100, 300, 700};
    EXPECT_EQ(SummaryReadingAnchor::at(1, tops), std::nullopt);
    EXPECT_EQ(SummaryReadingAnchor::at(200, {}), std::nullopt);
    // Above the first paragraph: anchored to it, from above its top.
    EXPECT_EQ(SummaryReadingAnchor::at(1.5, tops), (SummaryReadingAnchor{0, -22.5}));
    EXPECT_EQ(SummaryReadingAnchor::at(300, tops), (SummaryReadingAnchor{2, 0}));
    EXPECT_EQ(SummaryReadingAnchor::at(350, tops), (SummaryReadingAnchor{2, 50}));
    EXPECT_EQ(SummaryReadingAnchor::at(900, tops), (SummaryReadingAnchor{3, 200}));

    struct Case {
        const char* what;
        SummaryReadingAnchor anchor;
        std::vector<double> tops;
        double expected;
    };
    // The target is the paragraph's present top plus the kept distance, held between 0 and 1600 -
    // 600 = 1000. In the first case that is 400 + 50 = 450.
    const Case cases[] = {
        {"the text grew above it", {2, 50}, {24, 160, 400, 800}, 450},
        {"its paragraph vanished: the last one", {3, 10}, {24, 120}, 130},
        {"beyond the end: the end", {3, 900}, tops, 1000},
        {"above the start: the start", {0, -40}, tops, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.anchor.target(c.tops, 1600, 600), c.expected) << c.what;
    }
    EXPECT_EQ((SummaryReadingAnchor{1, 0}).target({}, 1600, 600), std::nullopt);
    // Content shorter than the viewport cannot scroll, so the end is 0 and not 300 - 600.
    EXPECT_EQ((SummaryReadingAnchor{1, 0}).target(tops, 300, 600), 0);
}
