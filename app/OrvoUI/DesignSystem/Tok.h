#pragma once
// The app's colour vocabulary: the named tokens views take their colours
// from, the two speaker palettes with the rule from a colour slot to an
// entry, the labelled list the gallery shows, and the few colours that do
// not follow the appearance. Each value is computed once, on first use from
// any thread, and never changes; QML reads them through the Tok singleton.

#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "RawValue/RawValue.h"

#include <QColor>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace OrvoUI::DesignSystem {

enum class Token {
    win,
    bg2,
    side,
    surface,
    elev,
    pop,
    glass,
    scrim,
    border,
    borderStrong,
    controlEdge,
    fill,
    hover,
    sel,
    t1,
    t2,
    t3,
    accent,
    accentButton,
    accentSoft,
    accentText,
    focusRing,
    live,
    liveText,
    liveSoft,
    liveFill,
    danger,
    dangerFill,
    dangerSoft,
    local,
    localSoft,
    localText,
    warn,
    warnSoft,
    warnText,
    info,
    infoSoft,
    translation,
    translationSoft,
    translationText,
    me,
    onMe,
};

// The tokens' names as QML spells them.
constexpr auto rawValueTable(Token) {
    return platform::rawValues<Token>({
        {Token::win, "win"},
        {Token::bg2, "bg2"},
        {Token::side, "side"},
        {Token::surface, "surface"},
        {Token::elev, "elev"},
        {Token::pop, "pop"},
        {Token::glass, "glass"},
        {Token::scrim, "scrim"},
        {Token::border, "border"},
        {Token::borderStrong, "borderStrong"},
        {Token::controlEdge, "controlEdge"},
        {Token::fill, "fill"},
        {Token::hover, "hover"},
        {Token::sel, "sel"},
        {Token::t1, "t1"},
        {Token::t2, "t2"},
        {Token::t3, "t3"},
        {Token::accent, "accent"},
        {Token::accentButton, "accentButton"},
        {Token::accentSoft, "accentSoft"},
        {Token::accentText, "accentText"},
        {Token::focusRing, "focusRing"},
        {Token::live, "live"},
        {Token::liveText, "liveText"},
        {Token::liveSoft, "liveSoft"},
        {Token::liveFill, "liveFill"},
        {Token::danger, "danger"},
        {Token::dangerFill, "dangerFill"},
        {Token::dangerSoft, "dangerSoft"},
        {Token::local, "local"},
        {Token::localSoft, "localSoft"},
        {Token::localText, "localText"},
        {Token::warn, "warn"},
        {Token::warnSoft, "warnSoft"},
        {Token::warnText, "warnText"},
        {Token::info, "info"},
        {Token::infoSoft, "infoSoft"},
        {Token::translation, "translation"},
        {Token::translationSoft, "translationSoft"},
        {Token::translationText, "translationText"},
        {Token::me, "me"},
        {Token::onMe, "onMe"},
    });
}

struct LabelledColor {
    std::string_view label;
    Token token;
};

namespace Tok {

inline constexpr std::size_t paletteSize = 8;

const OrvoColor& color(Token token);

// Entry (max(slot, 1) - 1) mod 8: slots 0 and 1 and every negative slot are
// entry 0. Slot 0 is the user, whose colour is `me`; callers choose it.
std::size_t speakerIndex(int slot);
const std::array<OrvoColor, paletteSize>& speakers();
// Each speaker mixed into the window colour in OKLCH, 24 % speaker.
const std::array<OrvoColor, paletteSize>& speakerFills();
const OrvoColor& speaker(int slot);
const OrvoColor& speakerFill(int slot);
// The gallery's swatches, in its order; the labels are unique.
const std::vector<LabelledColor>& all();

inline const OrvoColor& win() {
    return color(Token::win);
}
inline const OrvoColor& bg2() {
    return color(Token::bg2);
}
inline const OrvoColor& side() {
    return color(Token::side);
}
inline const OrvoColor& surface() {
    return color(Token::surface);
}
inline const OrvoColor& elev() {
    return color(Token::elev);
}
inline const OrvoColor& pop() {
    return color(Token::pop);
}
inline const OrvoColor& glass() {
    return color(Token::glass);
}
inline const OrvoColor& scrim() {
    return color(Token::scrim);
}
inline const OrvoColor& border() {
    return color(Token::border);
}
inline const OrvoColor& borderStrong() {
    return color(Token::borderStrong);
}
inline const OrvoColor& controlEdge() {
    return color(Token::controlEdge);
}
inline const OrvoColor& fill() {
    return color(Token::fill);
}
inline const OrvoColor& hover() {
    return color(Token::hover);
}
inline const OrvoColor& sel() {
    return color(Token::sel);
}
inline const OrvoColor& t1() {
    return color(Token::t1);
}
inline const OrvoColor& t2() {
    return color(Token::t2);
}
inline const OrvoColor& t3() {
    return color(Token::t3);
}
inline const OrvoColor& accent() {
    return color(Token::accent);
}
inline const OrvoColor& accentButton() {
    return color(Token::accentButton);
}
inline const OrvoColor& accentSoft() {
    return color(Token::accentSoft);
}
inline const OrvoColor& accentText() {
    return color(Token::accentText);
}
inline const OrvoColor& focusRing() {
    return color(Token::focusRing);
}
inline const OrvoColor& live() {
    return color(Token::live);
}
inline const OrvoColor& liveText() {
    return color(Token::liveText);
}
inline const OrvoColor& liveSoft() {
    return color(Token::liveSoft);
}
inline const OrvoColor& liveFill() {
    return color(Token::liveFill);
}
inline const OrvoColor& danger() {
    return color(Token::danger);
}
inline const OrvoColor& dangerFill() {
    return color(Token::dangerFill);
}
inline const OrvoColor& dangerSoft() {
    return color(Token::dangerSoft);
}
inline const OrvoColor& local() {
    return color(Token::local);
}
inline const OrvoColor& localSoft() {
    return color(Token::localSoft);
}
inline const OrvoColor& localText() {
    return color(Token::localText);
}
inline const OrvoColor& warn() {
    return color(Token::warn);
}
inline const OrvoColor& warnSoft() {
    return color(Token::warnSoft);
}
inline const OrvoColor& warnText() {
    return color(Token::warnText);
}
inline const OrvoColor& info() {
    return color(Token::info);
}
inline const OrvoColor& infoSoft() {
    return color(Token::infoSoft);
}
inline const OrvoColor& translation() {
    return color(Token::translation);
}
inline const OrvoColor& translationSoft() {
    return color(Token::translationSoft);
}
inline const OrvoColor& translationText() {
    return color(Token::translationText);
}
inline const OrvoColor& me() {
    return color(Token::me);
}
inline const OrvoColor& onMe() {
    return color(Token::onMe);
}

}  // namespace Tok

// Colours that are the same in every appearance.
namespace FixedColor {

QColor onAccent();
QColor trafficRed();
QColor trafficYellow();
QColor trafficGreen();

}  // namespace FixedColor

}  // namespace OrvoUI::DesignSystem
