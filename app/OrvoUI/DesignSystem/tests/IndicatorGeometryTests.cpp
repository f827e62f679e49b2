/*
 * Checks the arithmetic behind the indicators without loading any QML: percentages and fill
 * fractions, the rectangles of a waveform and a speaker timeline, and the colour chosen for a
 * speaker. The tests feed plain numbers to free functions and compare the results with values
 * worked out by hand. Much of the table space goes to input outside 0 to 1 or not finite, where
 * the functions differ on purpose: some clamp, some let a position run past the edge, and some
 * return no shape.
 */
#include "OrvoUI/DesignSystem/Components/SpeakerColor.h"
#include "OrvoUI/DesignSystem/Components/SpokenValue.h"
#include "OrvoUI/DesignSystem/Components/WaveformLayout.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/SampleData/SampleData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

namespace Layout = WaveformLayout;

// No NaN equals itself, so it serves as input here and never as an expected value; a result for it
// is compared with a finite number or an empty optional.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SpokenValue, PercentagesAreGuardedBeforeTheyBecomeIntegers) {
    struct Case {
        double fraction;
        std::int64_t truncated;
        std::int64_t rounded;
    };
    // Truncation cuts towards zero and rounding takes halves away from zero: 0.125 is 12.5
    // percent, so 12 and 13, and -0.005 is -0.5 percent, so 0 and -1. Finite values are held to a
    // thousand million either way, since converting a double too large for the integer type is
    // undefined; 1e12 would be 1e14 percent. Non-finite ones give 0, not the limit.
    const std::vector<Case> cases = {
        {-0.2, -20, -20},
        {0.999, 99, 100},
        {1.5, 150, 150},
        {0.456, 45, 46},
        {0.125, 12, 13},
        {0.005, 0, 1},
        {-0.005, 0, -1},
        {1.2, 120, 120},
        {nan, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {1e12, 1'000'000'000, 1'000'000'000},
        {-1e300, -1'000'000'000, -1'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(truncatedPercent(c.fraction), c.truncated);
        EXPECT_EQ(roundedPercent(c.fraction), c.rounded);
    }
}

// A fill is drawn, so 1.5 stops at 1, while the percentages above still say 150. Infinity counts
// as no reading and gives 0, not a full bar.
TEST(SpokenValue, FillsAreClampedAndNonFiniteFillsAreEmpty) {
    const std::vector<std::pair<double, double>> cases = {
        {-0.2, 0}, {0, 0}, {0.1, 0.1}, {0.999, 0.999}, {1, 1}, {1.5, 1}, {nan, 0}, {inf, 0},
    };
    for (const auto& [fraction, fill] : cases) {
        SCOPED_TRACE(fraction);
        EXPECT_EQ(fillFraction(fraction), fill);
    }
}

// Each bar is a height, a speaker and a start, the first and last as fractions. The starts are a
// quarter apart, so a playhead at 0.3 falls between the second and third.
std::vector<Model::WaveBar> fourBars() {
    return {{0.5, "me", 0}, {1, "s1", 0.25}, {0.25, "s2", 0.5}, {0, "s1", 0.75}};
}

TEST(WaveformLayoutBars, ShareTheWidthAndDimFromThePlayhead) {
    const auto shapes = Layout::bars(fourBars(), 100, 40, 2, 0.3);
    ASSERT_EQ(shapes.size(), 4U);
    // Three gaps of 2 leave 94 of the 100 points, 23.5 for each bar, so the bars begin 25.5 apart.
    // They are placed by index: the second has a start of 0.25 but stands at 25.5, not 25. Heights
    // are centred, so half of 40 is 20 with 10 above it.
    const std::vector<QRectF> rects = {
        {0, 10, 23.5, 20}, {25.5, 0, 23.5, 40}, {51, 15, 23.5, 10}, {76.5, 20, 23.5, 0}};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].rect, rects[i]);
    }
    // Started before the playhead: full; at or past it: dimmed.
    EXPECT_EQ(shapes[0].opacity, 1);
    EXPECT_EQ(shapes[1].opacity, 1);
    EXPECT_EQ(shapes[2].opacity, Layout::unplayedOpacity);
    EXPECT_EQ(shapes[3].opacity, Layout::unplayedOpacity);

    struct Case {
        const char* name;
        double position;
        double opacity;
    };
    // At position 0 even the bar that starts at 0 is dimmed, because a bar has to start strictly
    // before the playhead to count as played. A position that is not a number dims the whole row,
    // as the start does.
    for (const Case& c : {Case{"at the start", 0, 0.35}, Case{"at the end", 1, 1},
                          Case{"not a number", nan, 0.35}}) {
        SCOPED_TRACE(c.name);
        for (const Layout::BarShape& shape : Layout::bars(fourBars(), 100, 40, 2, c.position))
            EXPECT_EQ(shape.opacity, c.opacity);
    }
}

TEST(WaveformLayoutBars, HeightsOutsideTheViewDrawWithinIt) {
    const std::vector<Model::WaveBar> bars = {
        {nan, "", 0}, {-0.5, "", 0.25}, {1.4, "", 0.5}, {inf, "", 0.75}};
    // With no gap the four bars are 25 wide, so the third starts at 50. Its 1.4 is cut to the full
    // 40, while NaN, a negative height and infinity all come out flat.
    const auto shapes = Layout::bars(bars, 100, 40, 0, 0);
    ASSERT_EQ(shapes.size(), 4U);
    EXPECT_EQ(shapes[0].rect.height(), 0);
    EXPECT_EQ(shapes[1].rect.height(), 0);
    EXPECT_EQ(shapes[2].rect, QRectF(50, 0, 25, 40));
    EXPECT_EQ(shapes[3].rect.height(), 0);
    // More gaps than width leaves the bars no width, never a negative one.
    for (const auto& shape : Layout::bars(fourBars(), 4, 40, 2, 0))
        EXPECT_EQ(shape.rect.width(), 0);
    EXPECT_TRUE(Layout::bars({}, 100, 40, 2, 0.5).empty());
}

TEST(WaveformLayoutOverlay, ViewportDiamondsAndPlayhead) {
    struct Case {
        const char* name;
        Layout::FractionRange range;
        std::optional<QRectF> box;
    };
    // The box reaches 2 points above and below the 40-point view. Its ends are clamped to the
    // width first and a least width of 6 is applied after: -0.2 to 0.03 becomes 0 to 3 points,
    // then 6 wide, and the inverted range keeps its start at 50 with the same 6.
    const std::vector<Case> cases = {
        {"inside", {0.2, 0.5}, QRectF(20, -2, 30, 44)},
        {"below the start, narrow", {-0.2, 0.03}, QRectF(0, -2, 6, 44)},
        {"inverted", {0.5, 0.4}, QRectF(50, -2, 6, 44)},
        {"past the end", {0.8, 1.3}, QRectF(80, -2, 20, 44)},
        {"a bound not a number", {nan, 0.4}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = Layout::viewport(c.range, 100, 40);
        // Must hold before the expected box is read below: a box where none is expected would read
        // an empty optional.
        ASSERT_EQ(box.has_value(), c.box.has_value());
        if (box) {
            EXPECT_NEAR(box->x(), c.box->x(), 1e-9);
            EXPECT_EQ(box->y(), c.box->y());
            EXPECT_NEAR(box->width(), c.box->width(), 1e-9);
            EXPECT_EQ(box->height(), c.box->height());
        }
    }
    // A bookmark whose position is not a number has no centre at all, whereas a playhead in that
    // state stands at the start.
    EXPECT_EQ(Layout::bookmarkCentre(0.25, 100), QPointF(25, 2));
    EXPECT_EQ(Layout::bookmarkCentre(-0.1, 100), QPointF(-10, 2));  // not clamped
    EXPECT_EQ(Layout::bookmarkCentre(nan, 100), std::nullopt);
    // The playhead is 2 points wide and centred on its position, so 0.5 of 100 gives a left edge
    // of 49. It overshoots the height by 3 at both ends: 40 + 6 is 46.
    EXPECT_EQ(Layout::playhead(0.5, 100, 40), QRectF(49, -3, 2, 46));
    EXPECT_EQ(Layout::playhead(0, 100, 40), QRectF(-1, -3, 2, 46));
    EXPECT_EQ(Layout::playhead(nan, 100, 40), QRectF(-1, -3, 2, 46));
    // Far off, yet a coordinate an item can take.
    EXPECT_EQ(Layout::playhead(1e300, 100, 40).x(), 1e9 - 1);
}

TEST(WaveformLayoutTimeline, SpansAndTicks) {
    const std::vector<Model::TimelineSegment> segments = {
        {"me", 0.1, 0.3}, {"s1", 0.3, 0.303}, {"s2", 0.9, 1.2}, {"s3", nan, 0.5}};
    struct Case {
        double height;
        double radius;
    };
    for (const Case& c : {Case{8, 2}, Case{5, 0}, Case{5.5, 2}}) {
        SCOPED_TRACE(c.height);
        // A point is taken off each span's width as a hairline: 0.1 to 0.3 of 200 is 40 points,
        // drawn as 39. The segment with a NaN start keeps its place in the result with no width,
        // so spans still match segments by index. Corners are square at height 5 and rounded by 2
        // at 5.5.
        const auto spans = Layout::spans(segments, 200, c.height);
        ASSERT_EQ(spans.size(), 4U);
        EXPECT_NEAR(spans[0].rect.x(), 20, 1e-9);
        EXPECT_NEAR(spans[0].rect.width(), 39, 1e-9);
        EXPECT_EQ(spans[0].rect.y(), 0);
        EXPECT_EQ(spans[0].rect.height(), c.height);
        EXPECT_EQ(spans[0].radius, c.radius);
        // 0.6 points long on screen: no width left after the hairline.
        EXPECT_EQ(spans[1].rect.width(), 0);
        // Past the end, not clamped.
        EXPECT_NEAR(spans[2].rect.right(), 239, 1e-9);
        EXPECT_EQ(spans[3].rect.width(), 0);
    }
    // A tick's left edge, not its centre, stands at the position: 0.25 of 200 is 50. The
    // bookmark's tick overshoots the track by 5 on both sides (8 + 10 is 18), the mark's by 7 (8 +
    // 14 is 22).
    EXPECT_EQ(Layout::bookmarkTick(0.25, 200, 8), QRectF(50, -5, 2, 18));
    EXPECT_EQ(Layout::markTick(0.6, 200, 8), QRectF(120, -7, 3, 22));
    EXPECT_EQ(Layout::bookmarkTick(1.2, 200, 8)->x(), 240);
    EXPECT_EQ(Layout::markTick(-0.1, 200, 8)->x(), -20);
    EXPECT_EQ(Layout::markTick(nan, 200, 8), std::nullopt);
}

TEST(SpeakerColor, ThePersonsSlotElseTheKeysElseOne) {
    struct Case {
        std::string id;
        // Held by reference, so the colours have to outlive the table.
        const OrvoColor& color;
    };
    const Model::Person marek = Model::SampleData::person("marek");
    // Slot 1 is also the answer for an unknown id, so a person in slot 1 could not show that the
    // lookup found them.
    ASSERT_GT(marek.slot, 1);
    const std::vector<Case> cases = {
        {"me", Tok::me()},
        {"s1", Tok::speaker(1)},
        {"s9", Tok::speaker(1)},
        {"s2", Tok::speaker(2)},
        {"r1", Tok::speaker(8)},
        {"marek", Tok::speaker(static_cast<int>(marek.slot))},
        {"nobody-known", Tok::speaker(1)},
        {"", Tok::speaker(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(speakerColor(c.id), c.color);
    }
    // The user's 0 lies outside the speaker slots, which start at 1, and so cannot collide with
    // the fallback.
    EXPECT_EQ(speakerColorSlot("me"), 0);
    EXPECT_EQ(speakerColorSlot("s9"), 1);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
