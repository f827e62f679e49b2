// The generating card's timeline: the estimate and step length from the
// transcript's length, the steps and the preview against elapsed time, the
// texts, and the preview's rows.

#include "OrvoUI/Screens/SummaryTab/SummaryGeneratingTimeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::SummaryStyle;
using Model::WebSummaryLayout;
using T = SummaryGeneratingTimeline;

// Only the distance from this moment matters. At this size whole and half seconds add without
// rounding, which lets the tests compare progress closely; 59.9 is slightly rounded, but the clock
// shows whole seconds.
constexpr double start = 1'791'882'000;

T::Reading textAt(std::int64_t lines, double elapsed) {
    return T::at(SummaryStyle::text, WebSummaryLayout::brief, lines, start, start + elapsed);
}

TEST(SummaryGeneratingTimeline, TheEstimateAndStepLengthComeFromTheTranscriptsLength) {
    struct Case {
        std::int64_t lines;
        std::int64_t estimate;
        double step;
    };
    // The rows fit an estimate of 10 s plus one for every 20 lines, rounded: 10 lines give 10.5
    // and so 11. The step is a fifth of the rounded estimate, 11 / 5 = 2.2, and at most 12, so
    // 3000 lines do not get 160 / 5 = 32.
    const Case cases[] = {{0, 10, 2}, {10, 11, 2.2}, {300, 25, 5}, {3000, 160, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const T::Reading reading = textAt(c.lines, 0);
        EXPECT_EQ(reading.estimate, c.estimate);
        EXPECT_DOUBLE_EQ(reading.stepDuration, c.step);
    }
}

TEST(SummaryGeneratingTimeline, StepsPreviewAndEstimateTextMoveWithTheElapsedTime) {
    // These strings must outlive the table below, which keeps only pointers to their characters.
    const std::string usual = "Usually about 10 s for a meeting this long";
    const std::string longer = "Taking longer than usual; it is still working";
    struct Case {
        std::int64_t lines;
        double elapsed;
        int step;
        double progress;
        int visible;  // of 9
        const char* estimate;
    };
    const std::string usual160 = "Usually about 160 s for a meeting this long";
    // The step is the elapsed time over the step length, rounded down and held at 4: 47.5 / 12
    // gives 3. Progress is measured against five steps, from 0.12 up to 1, and the visible blocks
    // are its share of 9, rounded up: 0.75 * 9 = 6.75 gives 7. The text changes 5 s after the
    // estimate, at 15 and 165, so with 3000 lines progress is full at 60 s, long before that.
    const Case cases[] = {
        {0, 0, 0, 0.12, 2, usual.c_str()},
        {0, 1.5, 0, 0.15, 2, usual.c_str()},
        {0, 2, 1, 0.2, 2, usual.c_str()},
        {0, 7.5, 3, 0.75, 7, usual.c_str()},
        {0, 8, 4, 0.8, 8, usual.c_str()},
        {0, 10, 4, 1, 9, usual.c_str()},
        {0, 14.5, 4, 1, 9, usual.c_str()},
        {0, 15, 4, 1, 9, longer.c_str()},
        {3000, 47.5, 3, 47.5 / 60, 8, usual160.c_str()},
        {3000, 48, 4, 0.8, 8, usual160.c_str()},
        {3000, 60, 4, 1, 9, usual160.c_str()},
        {3000, 164.5, 4, 1, 9, usual160.c_str()},
        {3000, 165, 4, 1, 9, longer.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines at " << c.elapsed << " s");
        const T::Reading reading = textAt(c.lines, c.elapsed);
        EXPECT_EQ(reading.currentStep, c.step);
        EXPECT_DOUBLE_EQ(reading.progress, c.progress);
        EXPECT_EQ(reading.visibleBlocks, c.visible);
        EXPECT_EQ(reading.estimateText, c.estimate);
    }
}

TEST(SummaryGeneratingTimeline, NoStartOrOneInTheFutureCountsAsNoTimeAtAll) {
    // The second start lies 30 s after the time of reading; its negative elapsed time must count
    // as zero.
    const std::optional<double> starts[] = {std::nullopt, start + 30};
    for (const auto& since : starts) {
        const T::Reading reading =
            T::at(SummaryStyle::web, WebSummaryLayout::brief, 0, since, start);
        EXPECT_EQ(reading.elapsed, 0);
        EXPECT_EQ(reading.clock, "0:00");
        EXPECT_EQ(reading.currentStep, 0);
        EXPECT_EQ(reading.state(0), T::StepState::current);
        EXPECT_EQ(reading.state(1), T::StepState::upcoming);
        // Even at zero the bar shows its minimum, and 0.12 * 6 = 0.72 rounds up to one visible
        // block.
        EXPECT_DOUBLE_EQ(reading.progress, 0.12);
        EXPECT_EQ(reading.visibleBlocks, 1);  // of the brief page's 6
        EXPECT_EQ(reading.estimateText, "Usually about 10 s for a meeting this long");
    }
}

TEST(SummaryGeneratingTimeline, TheClockReadsMinutesAndTwoDigitSeconds) {
    EXPECT_EQ(textAt(0, 7).clock, "0:07");
    EXPECT_EQ(textAt(0, 65).clock, "1:05");
    // Seconds are cut off, not rounded, so the clock does not reach 1:00 early.
    EXPECT_EQ(textAt(0, 59.9).clock, "0:59");
    EXPECT_EQ(textAt(0, 600).clock, "10:00");
}

// The step that differs has index 3, counted from zero. The blocks are compared by address at the
// end: both layouts must return the same list, not merely equal ones.
TEST(SummaryGeneratingTimeline, OnlyAPageChangesTheThirdStepAndTheTitle) {
    const std::vector<T::Step> text = T::steps(SummaryStyle::text);
    const std::vector<T::Step> web = T::steps(SummaryStyle::web);
    ASSERT_EQ(text.size(), 5u);
    ASSERT_EQ(web.size(), 5u);
    const char* titles[] = {"Reading the transcript", "Finding decisions",
                            "Collecting action items", "Writing the summary",
                            "Checking every citation"};
    const Model::Icon icons[] = {Model::Icon::description, Model::Icon::gavel, Model::Icon::taskAlt,
                                 Model::Icon::article, Model::Icon::verified};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(text[i].id, i);
        EXPECT_EQ(text[i].title, titles[i]);
        EXPECT_EQ(text[i].icon, icons[i]);
        // This step has its own title and icon on a page, checked after the loop.
        if (i == 3) continue;
        EXPECT_EQ(web[i].title, titles[i]);
        EXPECT_EQ(web[i].icon, icons[i]);
    }
    EXPECT_EQ(web[3].title, "Laying out the page");
    EXPECT_EQ(web[3].icon, Model::Icon::category);
    EXPECT_EQ(T::title(SummaryStyle::text), "Writing the summary");
    EXPECT_EQ(T::title(SummaryStyle::web), "Making the summary page");
    // A written summary ignores the layout.
    EXPECT_EQ(&T::blocks(SummaryStyle::text, WebSummaryLayout::dashboard),
              &T::blocks(SummaryStyle::text, WebSummaryLayout::brief));
}

TEST(SummaryGeneratingTimeline, TheLabelFollowsTheCurrentStep) {
    // With no lines a step lasts 2 s, so 9 s is in the last step; the label joins the style's
    // title and that step's title.
    const T::Reading last = T::at(SummaryStyle::web, WebSummaryLayout::report, 0, start, start + 9);
    EXPECT_EQ(last.accessibilityLabel, "Making the summary page. Checking every citation");
    EXPECT_EQ(textAt(0, 2.5).accessibilityLabel, "Writing the summary. Finding decisions");
}

TEST(SummaryGeneratingTimeline, CardsAndTilesShareARowWithTheirOwnKind) {
    // Reduces a layout to the number of blocks in each row. The sizes add up to the layout's block
    // count, for example 1 + 1 + 1 + 3 = 6 for the brief page.
    const auto shape = [](WebSummaryLayout layout) {
        std::vector<std::size_t> sizes;
        for (const auto& row : T::rows(T::blocks(SummaryStyle::web, layout)))
            sizes.push_back(row.size());
        return sizes;
    };
    EXPECT_EQ(shape(WebSummaryLayout::brief), (std::vector<std::size_t>{1, 1, 1, 3}));
    EXPECT_EQ(shape(WebSummaryLayout::dashboard), (std::vector<std::size_t>{1, 1, 4, 2, 1}));
    EXPECT_EQ(shape(WebSummaryLayout::report), (std::vector<std::size_t>{1, 1, 1, 1, 2, 1, 1, 1}));

    // A card after tiles starts its own row; indices run through the list.
    const auto rows = T::rows({{0.2, 30, 4}, {0.2, 30, 4}, {0.4, 50, 2}, {1, 8, 1}, {0.4, 50, 2}});
    // The two tiles share a row and the other three blocks stand alone. The blocks at 2 and 4 are
    // alike but not adjacent, so they are not joined.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].size(), 2u);
    // An item is the block's values with its index in the whole list put in front, not its place
    // within the row.
    EXPECT_EQ(rows[1], (std::vector<T::Item>{{2, 0.4, 50, 2}}));
    EXPECT_EQ(rows[3].front().index, 4);
    EXPECT_TRUE(T::rows({}).empty());
}

}  // namespace
}  // namespace OrvoUI::Screens
