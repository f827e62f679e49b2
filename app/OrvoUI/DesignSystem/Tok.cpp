/*
 * Holds the app's palette: a table of token colours, the speaker colours and the paler speaker
 * fills mixed from them. Each set is built on first use and then kept for the life of the program,
 * so the references handed out stay valid. The fills need the window colour and the speaker
 * colours, which are therefore built first; neither of those may come to depend on the fills.
 * Tokens are found by their enum value as an index, so the table's order is part of its meaning.
 */
#include "OrvoUI/DesignSystem/Tok.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

RGBA hex(std::uint32_t value, double alpha = 1) {
    return RGBA::hex(value, alpha);
}

// Lightness runs from 0 to 1 and the hue is in degrees.
RGBA oklch(double l, double c, double h, double alpha = 1) {
    return RGBA::oklch(l, c, h, alpha);
}

// Black in the light appearance and white in the dark, at two opacities.
OrvoColor ink(double lightAlpha, double darkAlpha,
              std::optional<ColorPair> increased = std::nullopt) {
    // `increased` is passed on as given and needs opacities of its own: the border is black at
    // 0.09 in the light appearance, but black at 0.46 in its increased pair.
    return OrvoColor(hex(0x000000, lightAlpha), hex(0xffffff, darkAlpha), increased);
}

// The token stands beside its colour only so that `makeTokens` can check the order; the finished
// table keeps the colours alone.
struct TokenEntry {
    Token token;
    OrvoColor color;
};

std::vector<OrvoColor> makeTokens() {
    // The colours named here each serve more than one entry. Changing `accentLight`, for example,
    // moves the light side of the accent, the accent button and the soft accent together. `warn`
    // has only its dark side here, as its soft form has a light colour of its own.
    const RGBA accentLight = oklch(0.52, 0.20, 282);
    const RGBA accentDark = oklch(0.70, 0.16, 282);
    const RGBA localLight = oklch(0.58, 0.13, 155);
    const RGBA localDark = oklch(0.74, 0.14, 155);
    const RGBA warnDark = oklch(0.80, 0.14, 80);
    const RGBA infoLight = oklch(0.55, 0.12, 240);
    const RGBA infoDark = oklch(0.74, 0.11, 240);
    const RGBA translationLight = oklch(0.55, 0.10, 200);
    const RGBA translationDark = oklch(0.76, 0.09, 200);
    const RGBA liveLight = hex(0xd92d20);
    const RGBA liveDark = hex(0xff5b4f);
    const RGBA dangerLight = hex(0xc4271b);
    const RGBA dangerDark = hex(0xff6b5f);
    const RGBA t2Light = hex(0x55555c);
    const RGBA t2Dark = hex(0xb4b4bc);

    // Each entry gives the light colour, then the dark one, then optionally the increased pair.
    // `side` and `glass` leave that pair out and give a fourth value instead, a pair of opaque
    // colours beside their translucent ones. The increased pair of `t3` is `t2`, so a change to
    // `t2` reaches it too. A new token goes in at the place it has in the enum.
    const TokenEntry entries[] = {
        {Token::win, {hex(0xffffff), hex(0x1f1f22)}},
        {Token::bg2, {hex(0xf4f4f6), hex(0x161618)}},
        {Token::side,
         {hex(0xeaeaef, 0.88), hex(0x2a2a2f, 0.86), std::nullopt,
          ColorPair{hex(0xededf1), hex(0x28282d)}}},
        {Token::surface, {hex(0xffffff), hex(0x262629)}},
        {Token::elev, {hex(0xffffff), hex(0x2d2d31)}},
        {Token::pop, {hex(0xffffff), hex(0x2e2e33)}},
        {Token::glass,
         {hex(0xf8f8fa, 0.80), hex(0x28282d, 0.78), std::nullopt,
          ColorPair{hex(0xf8f8fa), hex(0x28282d)}}},
        {Token::scrim, {hex(0x000000, 0.16), hex(0x000000, 0.42)}},
        {Token::border, ink(0.09, 0.08, ColorPair{hex(0x000000, 0.46), hex(0xffffff, 0.42)})},
        {Token::borderStrong, ink(0.17, 0.16, ColorPair{hex(0x000000, 0.55), hex(0xffffff, 0.50)})},
        {Token::controlEdge, ink(0.45, 0.35)},
        // The faint neutral fill that sets a tile, chip, quote or frame off
        // from the card or row it lies on.
        {Token::fill, ink(0.05, 0.08)},
        {Token::hover, ink(0.04, 0.05)},
        {Token::sel, ink(0.075, 0.10)},
        {Token::t1, {hex(0x1c1c1e), hex(0xf2f2f5)}},
        {Token::t2, {t2Light, t2Dark}},
        {Token::t3, {hex(0x65656d), hex(0xa0a0a8), ColorPair{t2Light, t2Dark}}},
        {Token::accent, {accentLight, accentDark}},
        {Token::accentButton, {accentLight, oklch(0.57, 0.19, 282)}},
        {Token::accentSoft, {accentLight.with(0.10), accentDark.with(0.17)}},
        {Token::accentText, {oklch(0.45, 0.20, 282), oklch(0.80, 0.12, 282)}},
        // The keyboard-focus ring, drawn a window-coloured gap away from the
        // control: near-black indigo in the light appearance and near-white
        // in the dark, so that it stands 3:1 or more off every background and
        // off the accent button's fill. A ring in the accent would vanish on
        // the accent-filled controls.
        {Token::focusRing, {oklch(0.18, 0.06, 282), oklch(0.95, 0.03, 282)}},
        {Token::live, {liveLight, liveDark}},
        {Token::liveText, {hex(0xa90000), hex(0xff9b92)}},
        {Token::liveSoft, {liveLight.with(0.09), liveDark.with(0.14)}},
        {Token::liveFill, {liveLight, hex(0xd23528)}},
        {Token::danger, {dangerLight, dangerDark}},
        {Token::dangerFill, {dangerLight, hex(0xd63a2e)}},
        {Token::dangerSoft, {dangerLight.with(0.08), dangerDark.with(0.12)}},
        {Token::local, {localLight, localDark}},
        {Token::localSoft, {localLight.with(0.13), localDark.with(0.15)}},
        {Token::localText, {oklch(0.42, 0.11, 155), oklch(0.82, 0.12, 155)}},
        {Token::warn, {oklch(0.64, 0.15, 70), warnDark}},
        // Its own lighter, yellower colour, not the warning colour faded.
        {Token::warnSoft, {oklch(0.82, 0.14, 85, 0.28), warnDark.with(0.16)}},
        {Token::warnText, {oklch(0.45, 0.10, 65), oklch(0.86, 0.11, 85)}},
        {Token::info, {infoLight, infoDark}},
        {Token::infoSoft, {infoLight.with(0.10), infoDark.with(0.15)}},
        {Token::translation, {translationLight, translationDark}},
        {Token::translationSoft, {translationLight.with(0.08), translationDark.with(0.12)}},
        {Token::translationText, {hex(0x3f4a52), hex(0xc4cdd3)}},
        {Token::me, {hex(0x2a2a2e), hex(0xececf0)}},
        {Token::onMe, {hex(0xffffff), hex(0x1c1c1e)}},
    };
    std::vector<OrvoColor> tokens;
    for (const TokenEntry& entry : entries) {
        // The entry at position n must be the token with value n, since `color` looks it up that
        // way. Were `bg2` left out, `side` would land in its place and every later token would
        // show its neighbour's colour; a swapped or repeated entry fails here too.
        assert(static_cast<std::size_t>(entry.token) == tokens.size() &&
               "the token table lists every token once, in declaration order");
        tokens.push_back(entry.color);
    }
    // The loop cannot notice tokens missing from the end of the table; comparing the counts does.
    assert(tokens.size() == platform::allCases<Token>().size() && "a token has no colour");
    return tokens;
}

std::array<OrvoColor, Tok::paletteSize> makeSpeakers() {
    // The converted colours go in as they come, without rounding, because `makeSpeakerFills` mixes
    // from them.
    const auto speaker = [](OKLCH light, OKLCH dark) {
        return OrvoColor(ColorMath::oklchToSRGB(light), ColorMath::oklchToSRGB(dark));
    };
    // The position decides which slot gets a colour, so reordering the rows recolours speakers.
    // Each row is the light colour, then the dark one.
    return {
        speaker({0.58, 0.15, 21}, {0.65, 0.13, 29}),
        speaker({0.60, 0.13, 254}, {0.65, 0.11, 235}),
        speaker({0.64, 0.13, 145}, {0.81, 0.12, 153}),
        speaker({0.57, 0.14, 68}, {0.87, 0.13, 83}),
        speaker({0.63, 0.15, 354}, {0.70, 0.13, 353}),
        speaker({0.65, 0.11, 205}, {0.86, 0.10, 207}),
        speaker({0.52, 0.14, 289}, {0.77, 0.12, 294}),
        speaker({0.64, 0.12, 101}, {0.87, 0.11, 129}),
    };
}

std::array<OrvoColor, Tok::paletteSize> makeSpeakerFills() {
    // Mixed from the unrounded speaker colours: their 8-bit values would put
    // some fills one step off.
    const OrvoColor& window = Tok::win();
    // Starts as a copy of the speaker colours, so that fill n belongs to speaker n, and each is
    // then replaced by its mix.
    std::array<OrvoColor, Tok::paletteSize> fills = Tok::speakers();
    for (OrvoColor& fill : fills) {
        // Each appearance is mixed with the window colour of the same appearance. Both mixes are
        // done before the assignment, so the second still reads the speaker's own dark colour.
        fill = OrvoColor(ColorMath::mixOKLCH(fill.light(), 0.24, window.light()),
                         ColorMath::mixOKLCH(fill.dark(), 0.24, window.dark()));
    }
    return fills;
}

}  // namespace

namespace Tok {

const OrvoColor& color(Token token) {
    // A local static is initialised once, even if several threads come here first, and calls from
    // other files' static initialisers find it ready.
    static const std::vector<OrvoColor> tokens = makeTokens();
    // The index is not checked: `token` must be one of the enum's declared values.
    return tokens[static_cast<std::size_t>(token)];
}

std::size_t speakerIndex(int slot) {
    // Slots count from 1 and wrap around: with eight colours, slot 8 gives index 7 and slot 9
    // gives index 0 again. Zero and negative slots take the first colour; raising them to 1 before
    // the subtraction keeps a negative number out of the unsigned cast.
    return static_cast<std::size_t>(std::max(slot, 1) - 1) % paletteSize;
}

const std::array<OrvoColor, paletteSize>& speakers() {
    static const std::array<OrvoColor, paletteSize> palette = makeSpeakers();
    return palette;
}

const std::array<OrvoColor, paletteSize>& speakerFills() {
    // The first call also builds the token table and the speaker palette, if nothing has asked for
    // them yet.
    static const std::array<OrvoColor, paletteSize> palette = makeSpeakerFills();
    return palette;
}

const OrvoColor& speaker(int slot) {
    return speakers()[speakerIndex(slot)];
}

const OrvoColor& speakerFill(int slot) {
    // Uses the same index as `speaker`, so a slot's fill always goes with its colour.
    return speakerFills()[speakerIndex(slot)];
}

const std::vector<LabelledColor>& all() {
    // A labelled selection in an order of its own, not the whole table: `glass`, `scrim` and
    // `focusRing`, among others, are not in it. Nothing checks it against the enum, so a new token
    // appears here only when added by hand. Labels need not match token names; "Success" is
    // `localText`.
    static const std::vector<LabelledColor> list = {
        {"Background", Token::win},
        {"Secondary bg", Token::bg2},
        {"Sidebar material", Token::side},
        {"Surface", Token::surface},
        {"Elevated", Token::elev},
        {"Popover", Token::pop},
        {"Border", Token::border},
        {"Border strong", Token::borderStrong},
        {"Text primary", Token::t1},
        {"Text secondary", Token::t2},
        {"Text tertiary", Token::t3},
        {"Fill", Token::fill},
        {"Accent", Token::accent},
        {"Accent button", Token::accentButton},
        {"Accent soft", Token::accentSoft},
        {"Live / recording", Token::live},
        {"Local", Token::local},
        {"Local soft", Token::localSoft},
        {"Success", Token::localText},
        {"Warning", Token::warn},
        {"Danger", Token::danger},
        {"Info", Token::info},
        {"Translation", Token::translation},
        {"Translation text", Token::translationText},
        {"Hover", Token::hover},
        {"Selected", Token::sel},
    };
    return list;
}

}  // namespace Tok

namespace FixedColor {

// The colours in this namespace are single values, the same in the light and the dark appearance,
// unlike the pairs above.
QColor onAccent() {
    return QColor(Qt::white);
}

QColor trafficRed() {
    return QColor(0xff, 0x5f, 0x57);
}

QColor trafficYellow() {
    return QColor(0xfe, 0xbc, 0x2e);
}

QColor trafficGreen() {
    return QColor(0x28, 0xc8, 0x40);
}

}  // namespace FixedColor

}  // namespace OrvoUI::DesignSystem
