/*
 * Pins how a window's size becomes layout choices. Plain functions put a width into one of five
 * size classes and a height into one of three, and LayoutContext bundles both classes with the
 * width left for content. The tests first fix the thresholds and the per-class constants, then
 * check that the context derives its padding and comparisons from the same classes. The last test
 * covers the arithmetic that splits a total width into weighted columns. Most cases are tables, so
 * a new rule usually means a new row.
 */
#include "OrvoUI/Model/Layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

TEST(LayoutClasses, WidthsAndHeightsFallIntoTheirClasses) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each threshold belongs to the class above it: 699.99 is still xs and 700 is already s. NaN
    // compares false with every bound, so it is expected in xl, where a width below no threshold
    // ends up.
    const std::vector<std::pair<double, SizeClass>> widths = {
        {0, SizeClass::xs},     {699.99, SizeClass::xs}, {700, SizeClass::s},
        {959.99, SizeClass::s}, {960, SizeClass::m},     {1279.99, SizeClass::m},
        {1280, SizeClass::l},   {1679.99, SizeClass::l}, {1680, SizeClass::xl},
        {1e9, SizeClass::xl},   {nan, SizeClass::xl},
    };
    for (const auto& [width, expected] : widths) {
        SCOPED_TRACE("width " + std::to_string(width));
        EXPECT_EQ(sizeClass(width), expected);
    }
    // The same rule with two thresholds: 600 opens regular and 900 opens tall.
    const std::vector<std::pair<double, HeightClass>> heights = {
        {599.99, HeightClass::short_},
        {600, HeightClass::regular},
        {899.99, HeightClass::regular},
        {900, HeightClass::tall},
    };
    for (const auto& [height, expected] : heights) {
        SCOPED_TRACE("height " + std::to_string(height));
        EXPECT_EQ(heightClass(height), expected);
    }
}

TEST(LayoutClasses, SizeClassFacts) {
    struct Facts {
        SizeClass sizeClass;
        const char* label;
        double padX;
        LayoutSize sample;
    };
    // Row order matters: the loop below uses the index both as the position in allSizeClasses and
    // as the raw value.
    const std::vector<Facts> table = {
        {SizeClass::xs, "XS", 16, {560, 720}},   {SizeClass::s, "S", 16, {760, 820}},
        {SizeClass::m, "M", 20, {1100, 780}},    {SizeClass::l, "L", 24, {1440, 880}},
        {SizeClass::xl, "XL", 24, {1920, 1080}},
    };
    ASSERT_EQ(allSizeClasses.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Facts& facts = table[i];
        SCOPED_TRACE(facts.label);
        EXPECT_EQ(allSizeClasses[i], facts.sizeClass);
        EXPECT_EQ(rawValue(facts.sizeClass), static_cast<int>(i));
        EXPECT_EQ(sizeClassFromRawValue(static_cast<int>(i)), facts.sizeClass);
        EXPECT_EQ(label(facts.sizeClass), facts.label);
        EXPECT_EQ(padX(facts.sizeClass), facts.padX);
        EXPECT_EQ(sampleSize(facts.sizeClass), facts.sample);
        // Each sample window is of its own class.
        EXPECT_EQ(sizeClass(facts.sample.width), facts.sizeClass);
    }
    // 5 and -1 lie just outside the valid raw values 0 to 4, so the conversion must report nothing
    // instead of casting blindly.
    EXPECT_EQ(sizeClassFromRawValue(5), std::nullopt);
    EXPECT_EQ(sizeClassFromRawValue(-1), std::nullopt);
    EXPECT_LT(SizeClass::m, SizeClass::l);
}

TEST(LayoutContextValue, DefaultIsTheMediumWindow) {
    const LayoutContext standard;
    EXPECT_EQ(standard, LayoutContext(LayoutSize{1100, 780}));
    EXPECT_EQ(standard.sizeClass, SizeClass::m);
    EXPECT_EQ(standard.heightClass, HeightClass::regular);
    EXPECT_EQ(standard.contentWidth, 1100);
    // The window is the same and only the content width differs, so equality has to include the
    // content width.
    EXPECT_NE(standard, LayoutContext(LayoutSize{1100, 780}, 900));
}

TEST(LayoutContextValue, ClassesFollowTheWindowNotTheContent) {
    // The width 1300 lies between 1280 and 1680, hence class l with padding 24. Classing by the
    // content width of 500 would give xs and 16. The height 500 is below 600, hence short.
    const LayoutContext narrowContent(LayoutSize{1300, 500}, 500);
    EXPECT_EQ(narrowContent.sizeClass, SizeClass::l);
    EXPECT_EQ(narrowContent.padX(), 24);
    EXPECT_EQ(narrowContent.contentWidth, 500);
    EXPECT_TRUE(narrowContent.isShort());
}

TEST(LayoutContextValue, DerivedComparisonsPerClass) {
    struct Row {
        double width;
        bool atLeastS, atLeastM, atLeastL, atMostS, atMostM;
    };
    const std::vector<Row> rows = {
        {600, false, false, false, true, true}, {800, true, false, false, true, true},
        {1000, true, true, false, false, true}, {1300, true, true, true, false, false},
        {1700, true, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("width " + std::to_string(row.width));
        // A height of 700 is regular, so isShort() stays false in each row while the width alone
        // changes.
        const LayoutContext context(LayoutSize{row.width, 700});
        EXPECT_EQ(context.atLeastS(), row.atLeastS);
        EXPECT_EQ(context.atLeastM(), row.atLeastM);
        EXPECT_EQ(context.atLeastL(), row.atLeastL);
        EXPECT_EQ(context.atMostS(), row.atMostS);
        EXPECT_EQ(context.atMostM(), row.atMostM);
        EXPECT_FALSE(context.isShort());
    }
}

TEST(LayoutContextValue, ColumnsShareTheWidthRoundedDown) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> weights;
        double total;
        double spacing;
        std::vector<double> widths;
    };
    // The gaps come off the total first, then each weight takes its share, rounded down. Thirds:
    // 100 less two gaps of 10 leaves 80, and 80 / 3 gives 26. Two to one: 316 - 16 = 300 gives 200
    // and 100. A negative remainder, a zero weight sum or a non-finite input gives a zero for each
    // column, so the result keeps one width per weight.
    const std::vector<Case> cases = {
        {"thirds", {1, 1, 1}, 100, 10, {26, 26, 26}},
        {"spacing beyond the total", {2, 1}, 10, 20, {0, 0}},
        {"no weights", {}, 500, 8, {}},
        {"weights of zero", {0, 0}, 100, 10, {0, 0}},
        {"weights summing to zero", {1, -1}, 100, 0, {0, 0}},
        {"an infinite weight", {1, inf}, 100, 0, {0, 0}},
        {"a weight that is not a number", {1, nan}, 100, 0, {0, 0}},
        {"a total that is not a number", {1, 1}, nan, 0, {0, 0}},
        {"two to one", {2, 1}, 316, 16, {200, 100}},
        {"one column ignores the spacing", {3}, 99.5, 40, {99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison of doubles works here because the widths are rounded down to whole
        // numbers.
        EXPECT_EQ(LayoutContext::columns(c.weights, c.total, c.spacing), c.widths);
    }
}

}  // namespace
}  // namespace OrvoUI::Model
