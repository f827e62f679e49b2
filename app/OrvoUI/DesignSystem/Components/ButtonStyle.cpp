/*
 * Turns a button's style and its live inputs into the look to draw. buttonLook() first reduces the
 * inputs to one visual state with buttonState(), then picks colours by kind, and last adds
 * brightness, opacity and the focus ring from that state. A forced state in the style overrides
 * the live inputs throughout. The brightness is only recorded in the look; brightened() is the
 * step that applies such an amount to a colour.
 */
#include "ButtonStyle.h"

#include "OrvoUI/DesignSystem/Tok.h"

#include <algorithm>
#include <cctype>

namespace OrvoUI::DesignSystem {

std::string buttonKindLabel(ButtonKind kind) {
    std::string label(platform::rawValue(kind));
    // toupper() is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

int defaultButtonWeight(ButtonKind kind) {
    return kind == ButtonKind::secondary ? regularWeight : semiboldWeight;
}

ButtonStyle ButtonStyle::make(ButtonKind kind, double height, double paddingX, double fontSize,
                              std::optional<int> weight, double radius,
                              std::optional<ButtonVisualState> forced) {
    return ButtonStyle{
        kind,   height, paddingX, fontSize, weight.value_or(defaultButtonWeight(kind)),
        radius, forced};
}

ButtonStyle ButtonStyle::preset(ButtonKind kind) {
    return make(kind, 28, 12, 12.5, std::nullopt, 7);
}

// Works on a copy and leaves the weight, kind and forced state as they are. At a scale of 2 the
// preset's height of 28 becomes 56 and its font size 25.
ButtonStyle ButtonStyle::scaled(double uiScale) const {
    ButtonStyle result = *this;
    result.height *= uiScale;
    result.paddingX *= uiScale;
    result.fontSize *= uiScale;
    result.radius *= uiScale;
    return result;
}

ButtonVisualState buttonState(const ButtonStyle& style, const ButtonInputs& inputs) {
    // The order is the priority: a forced state beats even a disabled button, disabled beats
    // pressed, and pressed beats hover. Live focus is not a state here; buttonLook() adds its ring
    // separately.
    if (style.forced) return *style.forced;
    if (!inputs.enabled) return ButtonVisualState::disabled;
    if (inputs.pressed) return ButtonVisualState::pressed;
    if (inputs.hovering) return ButtonVisualState::hover;
    return ButtonVisualState::normal;
}

const OrvoColor& hoverWash() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const OrvoColor wash(RGBA(0, 0, 0, 0.075), RGBA(1, 1, 1, 0.1));
    return wash;
}

const OrvoColor& pressedWash() {
    static const OrvoColor wash(RGBA(0, 0, 0, 0.05), RGBA(1, 1, 1, 0.08));
    return wash;
}

const OrvoColor& secondaryBorder() {
    static const OrvoColor border(RGBA(0, 0, 0, 0.09), RGBA(1, 1, 1, 0.08),
                                  ColorPair{RGBA(0, 0, 0, 0.46), RGBA(1, 1, 1, 0.42)});
    return border;
}

namespace {

// Passes the same value twice, so the colour does not change between the pair's two appearances.
OrvoColor fixed(const QColor& color) {
    const RGBA rgba(color.redF(), color.greenF(), color.blueF(), color.alphaF());
    return OrvoColor(rgba, rgba);
}

std::optional<OrvoColor> borderlessFill(const ButtonStyle& style, const ButtonInputs& inputs,
                                        ButtonVisualState state) {
    // An unforced button that is disabled or pressed is settled here, so hovering cannot give a
    // disabled one a wash or replace the pressed wash.
    if (!style.forced && (!inputs.enabled || inputs.pressed)) {
        if (state == ButtonVisualState::pressed) return pressedWash();
        return std::nullopt;
    }
    const bool hovered = style.forced ? *style.forced == ButtonVisualState::hover : inputs.hovering;
    if (hovered) return hoverWash();
    // Only a forced pressed state gets this far, because the first branch has already dealt with a
    // live press.
    if (state == ButtonVisualState::pressed) return pressedWash();
    return std::nullopt;
}

}  // namespace

ButtonLook buttonLook(const ButtonStyle& style, const ButtonInputs& inputs) {
    const ButtonVisualState state = buttonState(style, inputs);
    ButtonLook look{state, std::nullopt, Tok::t1(), std::nullopt, 0, 1, false};
    switch (style.kind) {
        case ButtonKind::primary:
            look.fill = Tok::accentButton();
            look.foreground = fixed(FixedColor::onAccent());
            break;
        case ButtonKind::secondary:
            look.fill = Tok::elev();
            look.foreground = Tok::t1();
            look.border = secondaryBorder();
            break;
        case ButtonKind::destructive:
            look.fill = Tok::dangerFill();
            look.foreground = fixed(FixedColor::onAccent());
            break;
        case ButtonKind::borderless:
            look.fill = borderlessFill(style, inputs, state);
            look.foreground = Tok::accentText();
            break;
    }
    // Borderless buttons show hover and press through the wash chosen above, so their brightness
    // stays 0.
    if (style.kind != ButtonKind::borderless) {
        if (state == ButtonVisualState::hover) look.brightness = 0.05;
        if (state == ButtonVisualState::pressed) look.brightness = -0.08;
    }
    look.opacity = state == ButtonVisualState::disabled ? 0.4 : 1;
    // Focus adds the ring on top of whichever live state is drawn, but a forced style shows it
    // only when the forced state is `focused`.
    look.focusRing = state == ButtonVisualState::focused || (!style.forced && inputs.focused);
    return look;
}

RGBA brightened(const RGBA& color, double amount) {
    // Clamping keeps each channel in range: 0.98 brightened by 0.05 gives 1, and 0.05 darkened by
    // 0.08 gives 0. Alpha is passed through unchanged.
    const auto channel = [amount](double value) { return std::clamp(value + amount, 0.0, 1.0); };
    return RGBA(channel(color.r), channel(color.g), channel(color.b), color.a);
}

// The style's numbers come unscaled; a caller that wants the UI scale applies
// ButtonStyle::scaled() to the style, which does not touch the values after it.
RecordButtonMetrics recordButtonMetrics(bool large) {
    if (large) {
        return {ButtonStyle::make(ButtonKind::primary, 40, 16, 14, semiboldWeight, 9),
                9,
                12,
                0.28,
                16,
                0.2};
    }
    return {ButtonStyle::make(ButtonKind::primary, 32, 14, 13, semiboldWeight, 7), 7, 9, 0, 12, 0};
}

}  // namespace OrvoUI::DesignSystem
