/*
 * Pins the type scale: the size, line height multiple, weight and extra spacing of the text
 * styles, and the names they are looked up by. A style's spacing is its size times its line
 * height, less the natural line of that size, or zero where that would be negative. The table
 * checks this sum for unscaled styles, and the later tests check the natural line alone and the
 * same sum after scaling.
 */
#include "OrvoUI/DesignSystem/TypeStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using platform::allCases;
using platform::fromRawValue;
using platform::rawValue;

TEST(TypeStyleScale, EveryStyleAndItsLineSpacing) {
    struct Row {
        TypeStyle style;
        double size;
        double lineHeight;
        FontWeight weight;
        double lineSpacing;
    };
    // Rows stand in the order of allCases, because the loop compares them by index. Body works out
    // as 13 x 1.45 = 18.85, less a natural line of 16, which leaves 2.85.
    const std::vector<Row> rows = {
        {TypeStyle::largeTitle, 26, 1.2, FontWeight::bold, 0},
        {TypeStyle::title, 21, 1.25, FontWeight::bold, 0.25},
        {TypeStyle::title3, 17, 1.3, FontWeight::semibold, 1.1},
        {TypeStyle::headline, 15, 1.3, FontWeight::bold, 0.5},
        {TypeStyle::transcript, 15, 1.62, FontWeight::regular, 5.3},
        {TypeStyle::transcriptTranslation, 14, 1.55, FontWeight::regular, 4.7},
        {TypeStyle::transcriptCaption, 19, 1.62, FontWeight::regular, 7.78},
        {TypeStyle::body, 13, 1.45, FontWeight::regular, 2.85},
        {TypeStyle::bodyEmphasis, 13, 1.45, FontWeight::semibold, 2.85},
        {TypeStyle::bodyStrong, 13, 1.45, FontWeight::bold, 2.85},
        {TypeStyle::control, 12.5, 1.4, FontWeight::regular, 1.5},
        {TypeStyle::secondary, 12, 1.4, FontWeight::regular, 1.8},
        {TypeStyle::label, 11.5, 1.35, FontWeight::medium, 1.525},
        {TypeStyle::meta, 11.5, 1.35, FontWeight::regular, 1.525},
        {TypeStyle::caption, 11, 1.3, FontWeight::semibold, 0.3},
        {TypeStyle::footnote, 11, 1.3, FontWeight::regular, 0.3},
        {TypeStyle::mono, 11, 1.3, FontWeight::medium, 0.3},
    };
    // Stops here on a length mismatch, since the loop could otherwise index allCases past its end.
    ASSERT_EQ(rows.size(), allCases<TypeStyle>().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(rawValue(row.style)));
        EXPECT_EQ(allCases<TypeStyle>()[i], row.style);
        EXPECT_EQ(size(row.style), row.size);
        EXPECT_EQ(lineHeight(row.style), row.lineHeight);
        EXPECT_EQ(weight(row.style), row.weight);
        EXPECT_NEAR(lineSpacing(row.style), row.lineSpacing, 1e-9);
        EXPECT_EQ(isMono(row.style), row.style == TypeStyle::mono);
    }
}

// Expects the next whole number above 1.2 x size, even where the product is already whole: 15
// gives 18 and so 19, while 13 gives 15.6 and so 16.
TEST(TypeStyleScale, NaturalLinesOfTheDoubleProducts) {
    // 1.2 x 15 and 1.2 x 12.5 come out exactly 18 and 15.
    const std::vector<std::pair<double, double>> cases = {{15, 19}, {12.5, 16}, {13, 16},
                                                          {26, 32}, {11, 14},   {15.6, 19}};
    for (const auto& [size, natural] : cases) {
        SCOPED_TRACE("size " + std::to_string(size));
        EXPECT_EQ(naturalLineHeight(size), natural);
    }
    EXPECT_EQ(cssExtraSpacing(1.0, 13), 0);  // below the natural line
}

TEST(TypeStyleScale, ScaledStylesComputeSpacingFromTheScaledSize) {
    // 15.6 x 1.45 = 22.62, less the natural 19, leaves 3.62. Multiplying the unscaled 2.85 by 1.2
    // would give 3.42 instead.
    const ScaledTypeStyle body = scaled(TypeStyle::body, 1.2);
    EXPECT_NEAR(body.pointSize, 15.6, 1e-12);
    EXPECT_EQ(naturalLineHeight(body.pointSize), 19);
    EXPECT_NEAR(body.extraSpacing, 3.62, 1e-9);
    EXPECT_NEAR(body.lineHeight, 22.62, 1e-9);
    const ScaledTypeStyle atOne = scaled(TypeStyle::body, 1);
    EXPECT_NEAR(atOne.extraSpacing, 2.85, 1e-9);
    EXPECT_NEAR(atOne.lineHeight, 18.85, 1e-9);
    for (int step = 0; step <= 50; ++step) {
        // Covers 0.80 to 1.30. This style's multiple is 1.2 itself, so its line stays below the
        // natural one at each step.
        const double scale = 0.8 + step * 0.01;
        SCOPED_TRACE("scale " + std::to_string(scale));
        EXPECT_EQ(scaled(TypeStyle::largeTitle, scale).extraSpacing, 0);
    }
    EXPECT_TRUE(scaled(TypeStyle::mono, 1).mono);
    EXPECT_FALSE(scaled(TypeStyle::caption, 1).mono);
}

TEST(TypeStyleScale, RawValuesAreTheCaseNames) {
    EXPECT_EQ(fromRawValue<TypeStyle>("body"), TypeStyle::body);
    EXPECT_EQ(fromRawValue<TypeStyle>("transcriptCaption"), TypeStyle::transcriptCaption);
    // Lookup is case sensitive, and unknown text gives no value rather than a default style.
    EXPECT_EQ(fromRawValue<TypeStyle>("Body"), std::nullopt);
    EXPECT_EQ(fromRawValue<TypeStyle>(""), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
