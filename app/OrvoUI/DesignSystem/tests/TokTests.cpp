/*
 * Checks the colour tokens from C++, with no QML scene: their values and opacities, the speaker
 * palette, the gallery list, the focus ring's contrast, and how an OrvoColor chooses among its
 * pairs. An OrvoColor has a light and a dark half and may have a pair for increased contrast and a
 * solid pair for reduced transparency. Its rgba() takes the solid pair if that is asked for and
 * present, then the increased one, then the plain half. The expected values stand in tables of
 * literals, so a change to a design colour has to be made there too.
 */
#include "ContrastRatio.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using platform::rawValue;

// One token's plain halves. The strings are compared as text with hexString(), so they stay in
// lower case and without alpha, which has its own field. The values of the accessibility pairs are
// checked in the TokSelection tests.
struct TokenHalves {
    Token token;
    const char* light;
    double lightAlpha;
    const char* dark;
    double darkAlpha;
};

// The design's values at 8 bits; the OKLCH tokens (gamut mapped where sRGB
// cannot show them) are recomputed, not copied.
const std::vector<TokenHalves> designValues = {
    {Token::win, "#ffffff", 1, "#1f1f22", 1},
    {Token::bg2, "#f4f4f6", 1, "#161618", 1},
    {Token::side, "#eaeaef", 0.88, "#2a2a2f", 0.86},
    {Token::surface, "#ffffff", 1, "#262629", 1},
    {Token::elev, "#ffffff", 1, "#2d2d31", 1},
    {Token::pop, "#ffffff", 1, "#2e2e33", 1},
    {Token::glass, "#f8f8fa", 0.80, "#28282d", 0.78},
    {Token::scrim, "#000000", 0.16, "#000000", 0.42},
    {Token::border, "#000000", 0.09, "#ffffff", 0.08},
    {Token::borderStrong, "#000000", 0.17, "#ffffff", 0.16},
    {Token::controlEdge, "#000000", 0.45, "#ffffff", 0.35},
    {Token::fill, "#000000", 0.05, "#ffffff", 0.08},
    {Token::hover, "#000000", 0.04, "#ffffff", 0.05},
    {Token::sel, "#000000", 0.075, "#ffffff", 0.10},
    {Token::t1, "#1c1c1e", 1, "#f2f2f5", 1},
    {Token::t2, "#55555c", 1, "#b4b4bc", 1},
    {Token::t3, "#65656d", 1, "#a0a0a8", 1},
    {Token::accent, "#5d4ed6", 1, "#908ffe", 1},
    {Token::accentButton, "#5d4ed6", 1, "#6a60e2", 1},
    {Token::accentSoft, "#5d4ed6", 0.10, "#908ffe", 0.17},
    {Token::accentText, "#4c36be", 1, "#b1b4ff", 1},
    {Token::focusRing, "#0e0c2b", 1, "#ebedff", 1},
    {Token::live, "#d92d20", 1, "#ff5b4f", 1},
    {Token::liveText, "#a90000", 1, "#ff9b92", 1},
    {Token::liveSoft, "#d92d20", 0.09, "#ff5b4f", 0.14},
    {Token::liveFill, "#d92d20", 1, "#d23528", 1},
    {Token::danger, "#c4271b", 1, "#ff6b5f", 1},
    {Token::dangerFill, "#c4271b", 1, "#d63a2e", 1},
    {Token::dangerSoft, "#c4271b", 0.08, "#ff6b5f", 0.12},
    {Token::local, "#249057", 1, "#55c483", 1},
    {Token::localSoft, "#249057", 0.13, "#55c483", 0.15},
    {Token::localText, "#005e31", 1, "#80dba2", 1},
    {Token::warn, "#c57800", 1, "#edb345", 1},
    {Token::warnSoft, "#eebc4a", 0.28, "#edb345", 0.16},
    {Token::warnText, "#7a4702", 1, "#f2cc7a", 1},
    {Token::info, "#1479b0", 1, "#65b4e9", 1},
    {Token::infoSoft, "#1479b0", 0.10, "#65b4e9", 0.15},
    {Token::translation, "#008388", 1, "#64c3c8", 1},
    {Token::translationSoft, "#008388", 0.08, "#64c3c8", 0.12},
    {Token::translationText, "#3f4a52", 1, "#c4cdd3", 1},
    {Token::me, "#2a2a2e", 1, "#ececf0", 1},
    {Token::onMe, "#ffffff", 1, "#1c1c1e", 1},
};

TEST(TokValues, EveryTokenHalfIsTheDesignsColour) {
    // Fails when a token joins the enum without a row in the table.
    ASSERT_EQ(designValues.size(), platform::allCases<Token>().size());
    for (const TokenHalves& expected : designValues) {
        SCOPED_TRACE(std::string(rawValue(expected.token)));
        const OrvoColor& color = Tok::color(expected.token);
        EXPECT_EQ(color.light().hexString(), expected.light);
        // Compared exactly, so the token has to keep the opacity as written: 0.88 passes, while
        // the same value rounded to 8 bits, 224/255, would not.
        EXPECT_EQ(color.light().a, expected.lightAlpha);
        EXPECT_EQ(color.dark().hexString(), expected.dark);
        EXPECT_EQ(color.dark().a, expected.darkAlpha);
        // Only the tokens the design pairs have accessibility variants.
        const bool increased = expected.token == Token::border ||
                               expected.token == Token::borderStrong || expected.token == Token::t3;
        const bool solid = expected.token == Token::side || expected.token == Token::glass;
        // Checked both ways: a listed token must have its pair, and one that is not listed must
        // have none.
        EXPECT_EQ(color.increased().has_value(), increased);
        EXPECT_EQ(color.solid().has_value(), solid);
    }
}

// The colour of one speaker and of the fill that goes with it, in both schemes. The rows follow
// the palette's order, because the test matches them by index.
struct PaletteEntry {
    const char* light;
    const char* dark;
    const char* fillLight;
    const char* fillDark;
};

const PaletteEntry designPalette[] = {
    {"#c34e52", "#d36d60", "#f5d5d3", "#3d3345"}, {"#4482cc", "#3f99c8", "#d2e1f4", "#323748"},
    {"#54a058", "#81d89c", "#d6e8d6", "#364353"}, {"#ac6400", "#fecc69", "#edd9c8", "#4f3f50"},
    {"#cc5d8f", "#dc7aa5", "#f6d8e3", "#3e364a"}, {"#08a2af", "#7ae4f2", "#d0e9ec", "#3e4554"},
    {"#6857b3", "#b8a5f9", "#d8d6ef", "#3e3d50"}, {"#9c8e26", "#bee394", "#e6e3ce", "#394755"},
};

TEST(TokValues, SpeakerPalettesAndTheirFills) {
    // The same index reads the palette and designPalette, so the table needs a row for each of the
    // paletteSize entries.
    for (std::size_t i = 0; i < Tok::paletteSize; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const OrvoColor& speaker = Tok::speakers()[i];
        const OrvoColor& fill = Tok::speakerFills()[i];
        EXPECT_EQ(speaker.light().hexString(), designPalette[i].light);
        EXPECT_EQ(speaker.dark().hexString(), designPalette[i].dark);
        EXPECT_EQ(fill.light().hexString(), designPalette[i].fillLight);
        EXPECT_EQ(fill.dark().hexString(), designPalette[i].fillDark);
        EXPECT_EQ(fill.light().a, 1);
        EXPECT_EQ(fill.dark().a, 1);
        // With no accessibility pairs, speakers and fills keep their plain halves whatever the
        // settings.
        EXPECT_FALSE(fill.increased() || fill.solid() || speaker.increased() || speaker.solid());
        // Dark fills turn towards the window's faint violet; light ones keep
        // their speaker's hue, as white has none.
        const std::optional<double> darkHue = ColorMath::srgbToOKLCH(fill.dark()).h;
        // A colour without chroma has no hue to give, so its presence is asserted before the value
        // is read.
        ASSERT_TRUE(darkHue.has_value());
        EXPECT_GE(*darkHue, 248);
        EXPECT_LE(*darkHue, 324);
        const auto lightHue = ColorMath::srgbToOKLCH(fill.light()).h;
        const auto speakerHue = ColorMath::srgbToOKLCH(speaker.light()).h;
        ASSERT_TRUE(lightHue && speakerHue);
        // Rounding a pale fill to 8 bits would shift its hue by far more than this tolerance, so
        // the colours must carry finer components than hexString() shows.
        EXPECT_NEAR(*lightHue, *speakerHue, 0.01);
    }
}

TEST(TokValues, SlotsFoldIntoThePalette) {
    // Slots count from 1 and wrap after eight: slot 9 gives (9 - 1) mod 8 = 0 and slot 16 gives 7.
    // Zero and negative slots are held at the first entry and do not wrap, which would take 0 to
    // entry 7 and -3 to entry 4.
    const std::vector<std::pair<int, std::size_t>> cases = {
        {-3, 0}, {0, 0}, {1, 0}, {2, 1}, {8, 7}, {9, 0}, {16, 7}, {17, 0},
    };
    for (const auto& [slot, entry] : cases) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        EXPECT_EQ(Tok::speakerIndex(slot), entry);
        // Colour and fill must fold alike, or a speaker would be drawn on another speaker's fill.
        EXPECT_EQ(Tok::speaker(slot), Tok::speakers()[entry]);
        EXPECT_EQ(Tok::speakerFill(slot), Tok::speakerFills()[entry]);
    }
}

TEST(TokValues, TheGalleryListsTwentySixUniqueLabels) {
    const auto& all = Tok::all();
    // Fatal, because front() and back() below are undefined on an empty list.
    ASSERT_EQ(all.size(), 26u);
    // The set drops duplicates, so it reaches 26 only if no two labels are equal.
    std::set<std::string_view> labels;
    for (const LabelledColor& entry : all) labels.insert(entry.label);
    EXPECT_EQ(labels.size(), 26u);
    EXPECT_EQ(all.front().label, "Background");
    EXPECT_EQ(all.back().label, "Selected");
    const auto success = std::find_if(all.begin(), all.end(),
                                      [](const auto& entry) { return entry.label == "Success"; });
    // The iterator is dereferenced next, which is not allowed at end().
    ASSERT_NE(success, all.end());
    // A gallery label need not resemble its token's name, so the link between them is pinned here.
    EXPECT_EQ(success->token, Token::localText);
}

// These functions take no scheme. Comparing whole QColors also checks that they are opaque.
TEST(TokValues, FixedColoursIgnoreTheAppearance) {
    EXPECT_EQ(FixedColor::onAccent(), QColor("#ffffff"));
    EXPECT_EQ(FixedColor::trafficRed(), QColor("#ff5f57"));
    EXPECT_EQ(FixedColor::trafficYellow(), QColor("#febc2e"));
    EXPECT_EQ(FixedColor::trafficGreen(), QColor("#28c840"));
}

// The focus ring is a Tok.focusRing ring laid a Tok.win gap outside the
// control: the ring must stand off whatever the control sits on, and the
// gap off the accent fills, so that the ring reads on an accent control as
// on any other.
TEST(TokContrast, TheFocusRingStandsOffTheBackgroundsAndTheGapOffTheAccent) {
    const Token backgrounds[] = {Token::win,  Token::bg2, Token::side, Token::surface,
                                 Token::elev, Token::pop, Token::glass};
    const Token accentFills[] = {Token::accent, Token::accentButton};
    // Asks for reduced transparency, so side and glass come as their opaque pairs. At their usual
    // 0.88 and 0.80 in light, the contrast would also depend on what lies behind them. Tokens
    // without a solid pair give their plain half.
    const auto solid = [](Token token, ColorScheme scheme) {
        return toQColor(Tok::color(token).rgba(scheme, false, true));
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const QColor ring = solid(Token::focusRing, scheme);
        const QColor gap = solid(Token::win, scheme);
        for (const Token background : backgrounds) {
            EXPECT_GE(contrastRatio(ring, solid(background, scheme)), 3.0) << rawValue(background);
        }
        // In light both fills are #5d4ed6. In dark they part, #908ffe and #6a60e2, and the dark
        // gap has to stand off each of them.
        for (const Token fill : accentFills) {
            EXPECT_GE(contrastRatio(gap, solid(fill, scheme)), 3.0) << rawValue(fill);
        }
        // The accent buttons, switches and check boxes: the ring stands off
        // their fill even without the gap.
        EXPECT_GE(contrastRatio(ring, solid(Token::accentButton, scheme)), 3.0);
    }
    // The light accent is the button's fill. The dark one is too light for
    // any colour to stand 3:1 off both it and the dark window; the gap parts
    // the ring from it there.
    EXPECT_GE(contrastRatio(solid(Token::focusRing, ColorScheme::light),
                            solid(Token::accent, ColorScheme::light)),
              3.0);
}

// One question put to a token, its scheme and two settings, with the answer expected. The opacity
// has its own field because hexString() does not show it.
struct Selection {
    const char* name;
    Token token;
    ColorScheme scheme;
    bool increasedContrast;
    bool reduceTransparency;
    const char* hex;
    double alpha;
};

TEST(TokSelection, AccessibilitySettingsPickTheirPairs) {
    // A solid pair may change the colour or just the opacity: light side goes from #eaeaef to
    // #ededf1, while light glass stays #f8f8fa and goes from 0.80 to 1. The rows with "ignores"
    // and "unchanged" cover the fallback to the plain half when a token has no pair for the
    // setting that is on.
    const std::vector<Selection> cases = {
        {"side solid, light", Token::side, ColorScheme::light, false, true, "#ededf1", 1},
        {"side solid, dark", Token::side, ColorScheme::dark, false, true, "#28282d", 1},
        {"glass solid, light", Token::glass, ColorScheme::light, false, true, "#f8f8fa", 1},
        {"glass solid, dark", Token::glass, ColorScheme::dark, false, true, "#28282d", 1},
        {"side ignores contrast", Token::side, ColorScheme::light, true, false, "#eaeaef", 0.88},
        {"border increased, light", Token::border, ColorScheme::light, true, false, "#000000",
         0.46},
        {"border increased, dark", Token::border, ColorScheme::dark, true, false, "#ffffff", 0.42},
        {"border ignores transparency", Token::border, ColorScheme::dark, false, true, "#ffffff",
         0.08},
        {"t3 increased is t2, light", Token::t3, ColorScheme::light, true, false, "#55555c", 1},
        {"t3 increased is t2, dark", Token::t3, ColorScheme::dark, true, false, "#b4b4bc", 1},
        {"t1 unchanged", Token::t1, ColorScheme::dark, true, true, "#f2f2f5", 1},
    };
    for (const Selection& c : cases) {
        SCOPED_TRACE(c.name);
        const RGBA chosen =
            Tok::color(c.token).rgba(c.scheme, c.increasedContrast, c.reduceTransparency);
        EXPECT_EQ(chosen.hexString(), c.hex);
        EXPECT_EQ(chosen.a, c.alpha);
    }
}

TEST(TokSelection, SolidWinsWhenBothSettingsAreOn) {
    // Built by hand because no token has both pairs: border, borderStrong and t3 have the
    // increased one, side and glass the solid one. Six different colours make it plain which half
    // was picked.
    const OrvoColor both(RGBA::hex(0x101010), RGBA::hex(0x202020),
                         ColorPair{RGBA::hex(0x303030), RGBA::hex(0x404040)},
                         ColorPair{RGBA::hex(0x505050), RGBA::hex(0x606060)});
    EXPECT_EQ(both.rgba(ColorScheme::light, true, true), RGBA::hex(0x505050));
    EXPECT_EQ(both.rgba(ColorScheme::dark, true, true), RGBA::hex(0x606060));
    EXPECT_EQ(both.rgba(ColorScheme::dark, true, false), RGBA::hex(0x404040));
    // With the settings left out, both count as off.
    EXPECT_EQ(both.rgba(ColorScheme::dark), RGBA::hex(0x202020));
}

TEST(TokSelection, AlphaFadesEveryPairButTheSolidOne) {
    // The new opacity replaces the old one: light side goes from 0.88 to 0.5, not to 0.44.
    const OrvoColor side = Tok::side().alpha(0.5);
    EXPECT_EQ(side.rgba(ColorScheme::light), RGBA::hex(0xeaeaef, 0.5));
    // The solid pair keeps its full opacity, or fading a colour would bring back the transparency
    // the user asked to reduce.
    EXPECT_EQ(side.rgba(ColorScheme::light, false, true), RGBA::hex(0xededf1));
    EXPECT_EQ(side.rgba(ColorScheme::dark, false, true), RGBA::hex(0x28282d));
    const OrvoColor border = Tok::border().alpha(0.5);
    EXPECT_EQ(border.rgba(ColorScheme::light), RGBA::hex(0x000000, 0.5));
    // The increased pair is faded like the plain one, here from 0.46 to 0.5, so both give the same
    // result.
    EXPECT_EQ(border.rgba(ColorScheme::light, true, false), RGBA::hex(0x000000, 0.5));
    EXPECT_EQ(border.rgba(ColorScheme::dark, true, false), RGBA::hex(0xffffff, 0.5));
    // Fading must not create a pair the token did not have.
    EXPECT_FALSE(Tok::t1().alpha(0.5).increased().has_value());
}

TEST(TokSelection, ColorAndPlainRGBAIgnoreAccessibility) {
    EXPECT_EQ(Tok::t3().color(ColorScheme::light), QColor("#65656d"));
    EXPECT_EQ(Tok::t3().rgba(ColorScheme::dark), RGBA::hex(0xa0a0a8));
    // QColor keeps alpha in 16 bits, in steps of about 0.000015, so 0.86 comes back slightly off
    // and needs a tolerance.
    EXPECT_NEAR(Tok::side().color(ColorScheme::dark).alphaF(), 0.86, 1e-4);
    EnvironmentValues environment;
    environment.colorScheme = ColorScheme::light;
    environment.increasedContrast = true;
    // The overload that takes an environment does read the accessibility settings: t3 gives its
    // increased #55555c here, not its plain #65656d.
    EXPECT_EQ(Tok::t3().rgba(environment), RGBA::hex(0x55555c));
}

TEST(OrvoColorValue, AnAbsentPairDiffersFromAPresentOne) {
    // The pairs below repeat the plain halves, so the four colours look the same under any
    // settings and differ just in which pairs are present. Equality and hash have to tell them
    // apart by that.
    const RGBA black = RGBA::hex(0x000000);
    const RGBA white = RGBA::hex(0xffffff);
    const OrvoColor plain(black, white);
    const OrvoColor increased(black, white, ColorPair{black, white});
    const OrvoColor solid(black, white, std::nullopt, ColorPair{black, white});
    const OrvoColor both(black, white, ColorPair{black, white}, ColorPair{black, white});
    const std::vector<OrvoColor> colors = {plain, increased, solid, both};
    std::unordered_set<std::size_t> hashes;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        hashes.insert(std::hash<OrvoColor>{}(colors[i]));
        for (std::size_t j = 0; j < colors.size(); ++j) {
            // Compares each colour with each, itself included, in both orders.
            EXPECT_EQ(colors[i] == colors[j], i == j) << i << " vs " << j;
        }
    }
    // A hash may collide in general, but these four must not: a hash that left out whether a pair
    // is present would give fewer values.
    EXPECT_EQ(hashes.size(), colors.size());
    // Equal colours built separately must hash alike, as unordered containers require.
    EXPECT_EQ(std::hash<OrvoColor>{}(plain), std::hash<OrvoColor>{}(OrvoColor(black, white)));
    // Opacity counts in equality, even where the components match.
    EXPECT_NE(plain, OrvoColor(black, white.with(0.5)));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
