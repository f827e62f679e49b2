#pragma once
// The rules of the kit's button style: which state a button draws, its
// fill, text and border by kind, the brightness and opacity of that state,
// whether the focus ring shows, and the metrics by UI scale. The QML
// buttons only lay out what these rules answer.

#include "OrvoUI/DesignSystem/ColorMath.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "RawValue/RawValue.h"

#include <optional>
#include <string>

namespace OrvoUI::DesignSystem {

enum class ButtonKind { primary, secondary, destructive, borderless };

constexpr auto rawValueTable(ButtonKind) {
    return platform::rawValues<ButtonKind>({{ButtonKind::primary, "primary"},
                                            {ButtonKind::secondary, "secondary"},
                                            {ButtonKind::destructive, "destructive"},
                                            {ButtonKind::borderless, "borderless"}});
}

// The raw value with its first letter capitalised.
std::string buttonKindLabel(ButtonKind kind);

enum class ButtonVisualState { normal, hover, pressed, focused, disabled };

// The resting state is spelled "default" where it is written down.
constexpr auto rawValueTable(ButtonVisualState) {
    return platform::rawValues<ButtonVisualState>({{ButtonVisualState::normal, "default"},
                                                   {ButtonVisualState::hover, "hover"},
                                                   {ButtonVisualState::pressed, "pressed"},
                                                   {ButtonVisualState::focused, "focused"},
                                                   {ButtonVisualState::disabled, "disabled"}});
}

// CSS weights, as QML's Font.Normal and Font.DemiBold.
inline constexpr int regularWeight = 400;
inline constexpr int semiboldWeight = 600;

// Regular for secondary buttons, semibold for the rest.
int defaultButtonWeight(ButtonKind kind);

struct ButtonStyle {
    ButtonKind kind = ButtonKind::primary;
    double height = 28;
    double paddingX = 12;
    double fontSize = 12.5;
    int fontWeight = semiboldWeight;
    double radius = 7;
    std::optional<ButtonVisualState> forced;

    static ButtonStyle make(ButtonKind kind, double height, double paddingX, double fontSize,
                            std::optional<int> weight, double radius,
                            std::optional<ButtonVisualState> forced = std::nullopt);
    // 28 high, 12 padding, 12.5 font, radius 7, the kind's default weight.
    static ButtonStyle preset(ButtonKind kind);
    // Height, padding, font size and radius times the UI scale.
    ButtonStyle scaled(double uiScale) const;
};

// What the button is doing, as the control reports it.
struct ButtonInputs {
    bool enabled = true;
    bool pressed = false;
    bool hovering = false;
    // Keyboard focus only: a click draws no ring.
    bool focused = false;
};

// First match: forced, disabled, pressed, hover, normal. Focused only ever
// comes from forcing.
ButtonVisualState buttonState(const ButtonStyle& style, const ButtonInputs& inputs);

struct ButtonLook {
    ButtonVisualState state;
    std::optional<OrvoColor> fill;
    OrvoColor foreground;
    // Inside the shape, 1 wide; only secondary buttons have one.
    std::optional<OrvoColor> border;
    double brightness;
    double opacity;
    bool focusRing;
};

ButtonLook buttonLook(const ButtonStyle& style, const ButtonInputs& inputs);

// The translucent washes behind hovered plain buttons and borderless
// buttons, and the secondary border.
const OrvoColor& hoverWash();
const OrvoColor& pressedWash();
const OrvoColor& secondaryBorder();

// Brightness as colour arithmetic, each channel plus `amount`, clamped to
// 0...1, alpha kept: the software renderer draws no shader effect.
RGBA brightened(const RGBA& color, double amount);

struct RecordButtonMetrics {
    ButtonStyle style;  // unscaled
    double spacing;
    double dotDiameter;
    double haloOpacity;
    double spinnerSize;
    double shadowOpacity;
};
RecordButtonMetrics recordButtonMetrics(bool large);

}  // namespace OrvoUI::DesignSystem
