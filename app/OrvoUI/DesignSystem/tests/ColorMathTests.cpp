/*
 * Checks the conversions between sRGB and OKLCH, the mapping of colours that sRGB cannot show, and
 * mixing in OKLCH. `oklchToSRGBUnclipped` gives the raw channels, which may leave 0 to 1, and
 * `oklchToSRGB` brings them into range; many cases compare the two or send a result back through
 * `srgbToOKLCH`. Where the mapping should return a value untouched the comparison is exact, and
 * where a search or a round trip is involved it has a tolerance.
 */
#include "OrvoUI/DesignSystem/ColorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using ColorMath::deltaEOK;
using ColorMath::mixOKLCH;
using ColorMath::oklchToSRGB;
using ColorMath::oklchToSRGBUnclipped;
using ColorMath::srgbToOKLCH;

// `std::to_string` prints six decimals, so two colours that fail an exact comparison by less than
// that can look identical in the message.
std::string describeColor(const RGBA& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// Both ends count as inside, so exact 0 and 1 pass, while NaN fails both comparisons. Alpha is not
// looked at.
bool strictlyInside(const RGBA& c) {
    const auto inside = [](double x) { return x >= 0 && x <= 1; };
    return inside(c.r) && inside(c.g) && inside(c.b);
}

// The clip written out independently of the library: min with 1, then 0 for
// negatives.
RGBA clippedByHand(const RGBA& c) {
    const auto channel = [](double x) { return std::max(std::min(x, 1.0), 0.0); };
    return {channel(c.r), channel(c.g), channel(c.b), 1};
}

// Takes the shorter way round the circle: 350 and 10 differ by 340, and min(340, 20) gives 20. The
// `fmod` folds differences of a full turn or more first.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TEST(ColorMathMapping, EdgeCasesGiveExactResults) {
    // Channels just beyond the ends come from sRGB values outside 0...1 that
    // are taken back through OKLCH.
    const OKLCH slightlyOver = srgbToOKLCH({1.00005, 0.5, 0.25, 1});
    const OKLCH slightlyUnder = srgbToOKLCH({-0.00005, 0.5, 0.25, 1});
    // Out of gamut, but its clip is within a just-noticeable difference.
    const OKLCH nearlyInside{0.967, 0.095, 100.0};
    // Out of gamut and far from its clip, with no chroma to search over.
    const OKLCH negativeChroma{0.7, -0.4, 30.0};

    struct Case {
        const char* name;
        OKLCH origin;
        RGBA expected;
    };
    // Each row aims at one early exit of the mapping. In the two 0.00005 rows just the offending
    // channel is replaced by 1 or 0, while the others must equal the unclipped result bit for bit.
    const std::vector<Case> cases = {
        {"lightness 1 is white whatever the chroma", {1.0, 0.3, 30.0}, {1, 1, 1, 1}},
        {"lightness 0 is black", {0, 0.3, 30.0}, {0, 0, 0, 1}},
        {"negative lightness without hue is black", {-0.1, 0, std::nullopt}, {0, 0, 0, 1}},
        {"a channel of 1.00005 comes back as 1",
         slightlyOver,
         {1, oklchToSRGBUnclipped(slightlyOver).g, oklchToSRGBUnclipped(slightlyOver).b, 1}},
        {"a channel of -0.00005 comes back as 0",
         slightlyUnder,
         {0, oklchToSRGBUnclipped(slightlyUnder).g, oklchToSRGBUnclipped(slightlyUnder).b, 1}},
        {"a clip within 0.02 is returned as it is", nearlyInside,
         clippedByHand(oklchToSRGBUnclipped(nearlyInside))},
        {"chroma not above 0.0001 returns the clip without a search", negativeChroma,
         clippedByHand(oklchToSRGBUnclipped(negativeChroma))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBA mapped = oklchToSRGB(c.origin);
        EXPECT_EQ(mapped, c.expected) << describeColor(mapped);
    }
    // White taken to OKLCH and back takes the in-gamut branch: white within
    // what the ten-decimal matrices keep.
    const RGBA white = oklchToSRGB(srgbToOKLCH({1, 1, 1, 1}));
    EXPECT_NEAR(white.r, 1, 1e-7);
    EXPECT_NEAR(white.g, 1, 1e-7);
    EXPECT_NEAR(white.b, 1, 1e-7);
    EXPECT_EQ(white.a, 1);
    EXPECT_EQ(white.hexString(), "#ffffff");
    // The fixtures are what their names say.
    EXPECT_GT(oklchToSRGBUnclipped(slightlyOver).r, 1.0);
    EXPECT_LT(oklchToSRGBUnclipped(slightlyUnder).r, 0.0);
    // Above 1.01 this red is well past the tiny overshoot of the 1.00005 case, so the clip has to
    // be accepted for its small colour difference.
    EXPECT_GT(oklchToSRGBUnclipped(nearlyInside).r, 1.01);
    EXPECT_LT(deltaEOK(clippedByHand(oklchToSRGBUnclipped(nearlyInside)), nearlyInside), 0.02);
    // At 0.02 or more the clip is too far off to be accepted for closeness, so this row really
    // tests the exit for low chroma.
    EXPECT_GE(deltaEOK(clippedByHand(oklchToSRGBUnclipped(negativeChroma)), negativeChroma), 0.02);
}

TEST(ColorMathMapping, OutOfGamutColoursAreSearchedToTheEdge) {
    // A saturated accent that sRGB cannot show keeps its lightness and hue
    // and loses only enough chroma to fit.
    const OKLCH vivid{0.7, 0.4, 150.0};
    // If this colour fitted into sRGB it would come back unchanged and the search would not be
    // exercised.
    ASSERT_FALSE(strictlyInside(oklchToSRGBUnclipped(vivid)));
    const RGBA mapped = oklchToSRGB(vivid);
    EXPECT_TRUE(strictlyInside(mapped)) << describeColor(mapped);
    const OKLCH back = srgbToOKLCH(mapped);
    EXPECT_NEAR(back.l, 0.7, 0.02);
    ASSERT_TRUE(back.h.has_value());
    EXPECT_LT(hueDistance(*back.h, 150), 3);
    EXPECT_LT(back.c, 0.4);
    // The lower bound rules out a mapping that fits the colour by washing it out towards grey.
    EXPECT_GT(back.c, 0.1);
}

// Covers lightness 0 to 1, chroma 0 to 0.4 and hue 0 to 345, 21 * 21 * 24 = 10584 colours. The
// assertions are fatal, so a broken mapping stops at its first bad point instead of flooding the
// log.
TEST(ColorMathMapping, GridStaysInRangeAndKeepsInGamutColours) {
    for (int li = 0; li <= 20; ++li) {
        for (int ci = 0; ci <= 20; ++ci) {
            for (int hi = 0; hi < 24; ++hi) {
                const OKLCH origin{li * 0.05, ci * 0.02, hi * 15.0};
                const RGBA mapped = oklchToSRGB(origin);
                const RGBA unclipped = oklchToSRGBUnclipped(origin);
                ASSERT_TRUE(strictlyInside(mapped))
                    << origin.l << " " << origin.c << " " << *origin.h << describeColor(mapped);
                ASSERT_EQ(mapped.a, 1);
                // Lightness 0 and 1 are left out because the mapping returns exact black or white
                // there, which need not equal the unclipped result.
                if (origin.l > 0 && origin.l < 1 && strictlyInside(unclipped)) {
                    ASSERT_EQ(mapped, unclipped) << origin.l << " " << origin.c << " " << *origin.h;
                }
            }
        }
    }
}

TEST(ColorMathConversion, SRGBToOKLCH) {
    for (const double grey : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        SCOPED_TRACE(grey);
        // A grey has no meaningful hue, so it must be absent, although rounding leaves a trace of
        // chroma.
        EXPECT_FALSE(srgbToOKLCH({grey, grey, grey, 1}).h.has_value());
    }
    const OKLCH red = srgbToOKLCH({1, 0, 0, 1});
    EXPECT_NEAR(red.l, 0.628, 0.0005);
    EXPECT_NEAR(red.c, 0.258, 0.0005);
    ASSERT_TRUE(red.h.has_value());
    EXPECT_NEAR(*red.h, 29.2, 0.05);

    const OKLCH white = srgbToOKLCH({1, 1, 1, 0.5});
    // White lands just below lightness 1 because of the rounded matrices, so it does not take the
    // exit for lightness 1. The alpha of 0.5 has no part in it.
    EXPECT_LT(white.l, 1.0);
    EXPECT_GT(white.l, 1.0 - 1e-7);
    // The chroma of a grey stays as computed, not zero.
    EXPECT_LT(white.c, 0.0004);
}

TEST(ColorMathConversion, AbsentHueIsHueZero) {
    EXPECT_EQ(oklchToSRGBUnclipped({0.6, 0.1, std::nullopt}),
              oklchToSRGBUnclipped({0.6, 0.1, 0.0}));
    // The second comparison shows that hue matters at this chroma; without it, code that ignored
    // hue would pass.
    EXPECT_NE(oklchToSRGBUnclipped({0.6, 0.1, std::nullopt}),
              oklchToSRGBUnclipped({0.6, 0.1, 90.0}));
}

TEST(ColorMathConversion, NegativeLinearValuesEncodeNegative) {
    const RGBA unclipped = oklchToSRGBUnclipped({0.5, 0.4, 150.0});
    const double lowest = std::min({unclipped.r, unclipped.g, unclipped.b});
    EXPECT_LT(lowest, 0) << describeColor(unclipped);
    // Raising a negative number to a fractional power gives NaN, so the transfer function has to
    // treat the sign separately.
    EXPECT_FALSE(std::isnan(unclipped.r) || std::isnan(unclipped.g) || std::isnan(unclipped.b));
    // And decode back through the same odd transfer function.
    const OKLCH back = srgbToOKLCH(unclipped);
    EXPECT_NEAR(back.l, 0.5, 1e-7);
    EXPECT_NEAR(back.c, 0.4, 1e-7);
}

TEST(ColorMathMix, EndsAndShortWayRound) {
    const RGBA a{0.2, 0.4, 0.6, 0.3};
    const RGBA b{0.9, 0.1, 0.1, 0.9};
    // The weight belongs to the first colour: 1 gives `a` with its alpha of 0.3, and 0 gives the
    // alpha of `b`, 0.9. Even at the ends the colour goes through OKLCH and back, hence the
    // tolerance against `a` itself.
    EXPECT_EQ(mixOKLCH(a, 1, b), oklchToSRGB(srgbToOKLCH(a)).with(0.3));
    const RGBA atA = mixOKLCH(a, 1, b);
    EXPECT_NEAR(atA.r, a.r, 1e-6);
    EXPECT_NEAR(atA.g, a.g, 1e-6);
    EXPECT_NEAR(atA.b, a.b, 1e-6);
    EXPECT_EQ(mixOKLCH(a, 0, b).a, 0.9);

    const RGBA pinkish = RGBA::oklch(0.6, 0.1, 350);
    const RGBA orangey = RGBA::oklch(0.6, 0.1, 10);
    const RGBA mixed = mixOKLCH(pinkish, 0.5, orangey);
    const OKLCH hue = srgbToOKLCH(mixed);
    ASSERT_TRUE(hue.h.has_value());
    // Halfway between hues 350 and 10 is 0 by the short way, where a plain average would give 180.
    // The distance helper also accepts a result such as 359.8.
    EXPECT_LT(hueDistance(*hue.h, 0), 1) << *hue.h;
}

TEST(ColorMathValues, HexAndEquality) {
    // The top byte of the number is ignored, so it does not set alpha.
    EXPECT_EQ(RGBA::hex(0xff5b4bd6), RGBA::hex(0x5b4bd6));
    EXPECT_EQ(RGBA::hex(0x5b4bd6).hexString(), "#5b4bd6");
    // Channels are clamped before they are written: 1.2 gives ff, -0.3 gives 00, and 0.5 * 255 =
    // 127.5 rounds up to 80. NaN comes out as ff.
    EXPECT_EQ(RGBA(1.2, -0.3, 0.5, 0.4).hexString(), "#ff0080");
    EXPECT_EQ(RGBA(NAN, 0, 0, 1).hexString(), "#ff0000");
    EXPECT_EQ(RGBA::rgba(255, 0, 51, 0.5), RGBA(1, 0, 0.2, 0.5));
    EXPECT_EQ(RGBA::oklch(0.5, 0.1, 200, 0.25).a, 0.25);
    // 0.0 and -0.0 compare equal, so they must hash alike or equal colours could end up as
    // separate keys in a hash map.
    EXPECT_EQ(std::hash<RGBA>{}(RGBA(0.0, 1, 1, 1)), std::hash<RGBA>{}(RGBA(-0.0, 1, 1, 1)));
    EXPECT_EQ(OKLCH({0.5, 0.1, std::nullopt}), OKLCH({0.5, 0.1, std::nullopt}));
    // An absent hue and hue 0 convert to the same colour but are not equal as values.
    EXPECT_NE(OKLCH({0.5, 0.1, std::nullopt}), OKLCH({0.5, 0.1, 0.0}));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
