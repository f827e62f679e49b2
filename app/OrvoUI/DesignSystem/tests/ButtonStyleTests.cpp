/*
 * Checks how a button's kind, forced state and live inputs become the colours, opacity, brightness
 * and metrics it is drawn with. A `ButtonStyle` comes from `preset` or `make`, may be given a
 * `forced` state, and goes with a `ButtonInputs` into `buttonState` for the state alone or
 * `buttonLook` for the finished look. The inputs are filled by position as enabled, pressed,
 * hovering, focused; all four are booleans, so reordering the struct would still compile and
 * change what these cases test.
 */
#include "OrvoUI/DesignSystem/Components/ButtonStyle.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using State = ButtonVisualState;

// Six forcings times eight input combinations give 48 rounds, each with its expected state worked
// out by the if-chain below. With nothing forced, bits 7 (enabled, pressed, hovering) gives
// pressed, while bits 6 (the same but not enabled) gives disabled.
TEST(ButtonStyle, StatePrecedenceOverEveryCombination) {
    const std::vector<std::optional<State>> forcings{
        std::nullopt, State::normal, State::hover, State::pressed, State::focused, State::disabled};
    for (const auto& forced : forcings) {
        for (int bits = 0; bits < 8; ++bits) {
            const ButtonInputs inputs{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, false};
            ButtonStyle style = ButtonStyle::preset(ButtonKind::primary);
            style.forced = forced;
            State expected = State::normal;
            if (forced) {
                // Forcing wins even over a button that is not enabled: forced hover with bits 0
                // still expects hover.
                expected = *forced;
            } else if (!inputs.enabled) {
                expected = State::disabled;
            } else if (inputs.pressed) {
                expected = State::pressed;
            } else if (inputs.hovering) {
                expected = State::hover;
            }
            EXPECT_EQ(buttonState(style, inputs), expected)
                << (forced ? platform::rawValue(*forced) : "none") << " enabled " << inputs.enabled
                << " pressed " << inputs.pressed << " hovering " << inputs.hovering;
            // Focus never makes the state: only forcing draws `focused`.
            ButtonInputs focused = inputs;
            focused.focused = true;
            EXPECT_EQ(buttonState(style, focused), expected);
        }
    }
}

TEST(ButtonStyle, FillTextBorderAndBrightnessByKind) {
    struct Case {
        ButtonKind kind;
        std::optional<OrvoColor> fill;
        bool onAccentText;
        bool border;
    };
    const std::vector<Case> cases{
        {ButtonKind::primary, Tok::accentButton(), true, false},
        {ButtonKind::secondary, Tok::elev(), false, true},
        {ButtonKind::destructive, Tok::dangerFill(), true, false},
        {ButtonKind::borderless, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        const ButtonStyle style = ButtonStyle::preset(c.kind);
        const ButtonLook look = buttonLook(style, {});
        EXPECT_EQ(look.fill, c.fill) << platform::rawValue(c.kind);
        EXPECT_EQ(look.border.has_value(), c.border);
        // White text in the light scheme marks the kinds that sit on an accent or danger fill.
        // Comparing two booleans also catches a secondary or borderless button whose text turns
        // white.
        EXPECT_EQ(look.foreground.light() == RGBA(1, 1, 1, 1), c.onAccentText);
        // Borderless buttons answer hover and press with a wash as their fill, so their brightness
        // has to stay 0. The other kinds keep their fill and shift it: up 0.05 on hover, down 0.08
        // on press.
        const bool brightens = c.kind != ButtonKind::borderless;
        EXPECT_DOUBLE_EQ(buttonLook(style, {true, false, true, false}).brightness,
                         brightens ? 0.05 : 0);
        EXPECT_DOUBLE_EQ(buttonLook(style, {true, true, false, false}).brightness,
                         brightens ? -0.08 : 0);
    }
    EXPECT_EQ(buttonLook(ButtonStyle::preset(ButtonKind::borderless), {}).foreground,
              Tok::accentText());
    EXPECT_EQ(secondaryBorder().rgba(ColorScheme::light, true, false), RGBA(0, 0, 0, 0.46));
    EXPECT_EQ(secondaryBorder().rgba(ColorScheme::dark, false, true), RGBA(1, 1, 1, 0.08));
}

TEST(ButtonStyle, BorderlessFillFollowsPressOverHover) {
    const ButtonStyle borderless = ButtonStyle::preset(ButtonKind::borderless);
    // Pressed and hovering together pick the press wash alone; the two washes are not layered.
    const ButtonLook pressedAndHovered = buttonLook(borderless, {true, true, true, false});
    EXPECT_EQ(pressedAndHovered.fill, pressedWash());
    EXPECT_DOUBLE_EQ(pressedAndHovered.brightness, 0);

    // The pointer is over the button, but disabled ranks above hover, so no wash appears and the
    // look only fades to 0.4.
    const ButtonLook disabledHovered = buttonLook(borderless, {false, false, true, false});
    EXPECT_EQ(disabledHovered.fill, std::nullopt);
    EXPECT_DOUBLE_EQ(disabledHovered.opacity, 0.4);

    EXPECT_EQ(buttonLook(borderless, {true, false, true, false}).fill, hoverWash());

    ButtonStyle forcedHover = borderless;
    forcedHover.forced = State::hover;
    // The live inputs say disabled and pressed, yet the forced hover alone picks the wash.
    EXPECT_EQ(buttonLook(forcedHover, {false, true, false, false}).fill, hoverWash());
    ButtonStyle forcedPressed = borderless;
    forcedPressed.forced = State::pressed;
    // Forcing hides the real hover.
    EXPECT_EQ(buttonLook(forcedPressed, {true, false, true, false}).fill, pressedWash());
    ButtonStyle forcedNormal = borderless;
    // Forcing normal differs from leaving `forced` empty: the same inputs gave a hover wash above
    // and give no fill here.
    forcedNormal.forced = State::normal;
    EXPECT_EQ(buttonLook(forcedNormal, {true, false, true, false}).fill, std::nullopt);
    EXPECT_EQ(hoverWash().rgba(ColorScheme::dark), RGBA(1, 1, 1, 0.1));
    EXPECT_EQ(pressedWash().rgba(ColorScheme::light), RGBA(0, 0, 0, 0.05));
}

// The focus ring is decided apart from the button state. With nothing forced it follows the
// focused input, even on a disabled button. With a state forced, real focus is ignored and the
// ring shows for forced `focused` but not for forced normal or disabled.
TEST(ButtonStyle, FocusRingAndOpacity) {
    struct Case {
        const char* name;
        std::optional<State> forced;
        ButtonInputs inputs;
        bool ring;
        double opacity;
        double brightness;
    };
    // The "no focus" row expects opacity 1 from `{}`, so default inputs must count as enabled.
    const std::vector<Case> cases{
        {"forced focused", State::focused, {}, true, 1, 0},
        {"forced disabled with focus", State::disabled, {true, false, false, true}, false, 0.4, 0},
        {"focus while disabled", std::nullopt, {false, false, false, true}, true, 0.4, 0},
        {"focus while hovered", std::nullopt, {true, false, true, true}, true, 1, 0.05},
        {"focus while pressed", std::nullopt, {true, true, false, true}, true, 1, -0.08},
        {"no focus", std::nullopt, {}, false, 1, 0},
        {"forced normal with focus", State::normal, {true, false, false, true}, false, 1, 0},
    };
    for (const Case& c : cases) {
        ButtonStyle style = ButtonStyle::preset(ButtonKind::primary);
        style.forced = c.forced;
        const ButtonLook look = buttonLook(style, c.inputs);
        EXPECT_EQ(look.focusRing, c.ring) << c.name;
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << c.name;
        EXPECT_DOUBLE_EQ(look.brightness, c.brightness) << c.name;
        // A primary button keeps its accent fill in every row; disabled shows through opacity,
        // hover and press through brightness.
        EXPECT_EQ(look.fill, Tok::accentButton()) << c.name;
    }
}

TEST(ButtonStyle, NamesAndRawValues) {
    const std::vector<std::pair<ButtonKind, std::string>> labels{
        {ButtonKind::primary, "Primary"},
        {ButtonKind::secondary, "Secondary"},
        {ButtonKind::destructive, "Destructive"},
        {ButtonKind::borderless, "Borderless"}};
    for (const auto& [kind, label] : labels) {
        EXPECT_EQ(buttonKindLabel(kind), label);
        EXPECT_EQ(platform::fromRawValue<ButtonKind>(platform::rawValue(kind)), kind);
    }
    // Walks `allCases`, so a state listed there is tested for its round trip without an edit here.
    for (State state : platform::allCases<State>()) {
        EXPECT_EQ(platform::fromRawValue<State>(platform::rawValue(state)), state);
    }
    // The raw value of `normal` is not its enumerator name: "default" parses and "normal" does
    // not. Display labels are not raw values either, so "Primary" gives `nullopt`.
    EXPECT_EQ(platform::rawValue(State::normal), "default");
    EXPECT_EQ(platform::fromRawValue<State>("default"), State::normal);
    EXPECT_EQ(platform::fromRawValue<State>("normal"), std::nullopt);
    EXPECT_EQ(platform::fromRawValue<ButtonKind>("Primary"), std::nullopt);
}

TEST(ButtonStyle, WeightsPresetsAndScale) {
    // An empty weight lets the kind choose: regular for secondary, semibold for the rest. An
    // explicit weight wins, as 700 does for secondary below.
    EXPECT_EQ(ButtonStyle::make(ButtonKind::secondary, 1, 1, 1, std::nullopt, 1).fontWeight,
              regularWeight);
    for (ButtonKind kind : {ButtonKind::primary, ButtonKind::destructive, ButtonKind::borderless}) {
        EXPECT_EQ(ButtonStyle::make(kind, 1, 1, 1, std::nullopt, 1).fontWeight, semiboldWeight);
        EXPECT_EQ(ButtonStyle::preset(kind).fontWeight, semiboldWeight);
    }
    EXPECT_EQ(ButtonStyle::make(ButtonKind::secondary, 1, 1, 1, 700, 1).fontWeight, 700);
    EXPECT_EQ(ButtonStyle::preset(ButtonKind::primary).forced, std::nullopt);

    const ButtonStyle scaled = ButtonStyle::preset(ButtonKind::primary).scaled(1.3);
    // Scaling multiplies each metric without rounding to whole points: 28 becomes 36.4, 12 becomes
    // 15.6, 12.5 becomes 16.25 and 7 becomes 9.1. `EXPECT_DOUBLE_EQ` leaves room for the last bits
    // of those products.
    EXPECT_DOUBLE_EQ(scaled.height, 36.4);
    EXPECT_DOUBLE_EQ(scaled.paddingX, 15.6);
    EXPECT_DOUBLE_EQ(scaled.fontSize, 16.25);
    EXPECT_DOUBLE_EQ(scaled.radius, 9.1);
}

TEST(ButtonStyle, RecordButtonMetricsBySize) {
    const RecordButtonMetrics large = recordButtonMetrics(true);
    EXPECT_DOUBLE_EQ(large.style.height, 40);
    EXPECT_DOUBLE_EQ(large.style.paddingX, 16);
    EXPECT_DOUBLE_EQ(large.style.fontSize, 14);
    EXPECT_DOUBLE_EQ(large.style.radius, 9);
    EXPECT_DOUBLE_EQ(large.spacing, 9);
    EXPECT_DOUBLE_EQ(large.dotDiameter, 12);
    EXPECT_DOUBLE_EQ(large.haloOpacity, 0.28);
    EXPECT_DOUBLE_EQ(large.shadowOpacity, 0.2);
    const RecordButtonMetrics small = recordButtonMetrics(false);
    EXPECT_DOUBLE_EQ(small.style.height, 32);
    EXPECT_DOUBLE_EQ(small.style.paddingX, 14);
    EXPECT_DOUBLE_EQ(small.style.fontSize, 13);
    EXPECT_DOUBLE_EQ(small.style.radius, 7);
    EXPECT_DOUBLE_EQ(small.spacing, 7);
    EXPECT_DOUBLE_EQ(small.dotDiameter, 9);
    // The small button has neither halo nor shadow, so zero is the expected value here.
    EXPECT_DOUBLE_EQ(small.haloOpacity, 0);
    EXPECT_DOUBLE_EQ(small.shadowOpacity, 0);
    // Only the order of the spinner sizes is fixed, so either may be tuned while the large one
    // stays larger.
    EXPECT_LT(small.spinnerSize, large.spinnerSize);
    EXPECT_EQ(small.style.kind, ButtonKind::primary);
    EXPECT_EQ(small.style.fontWeight, semiboldWeight);
}

TEST(ButtonStyle, BrightnessClampsEachChannel) {
    // Brightness is added to red, green and blue and then held within 0 to 1: 0.98 + 0.05 stops at
    // 1, while 0.5 becomes 0.55. Alpha stays at 0.7.
    EXPECT_EQ(brightened(RGBA(0.98, 0.5, 0.02, 0.7), 0.05), RGBA(1, 0.55, 0.07, 0.7));
    EXPECT_EQ(brightened(RGBA(0.05, 0.5, 1, 1), -0.08), RGBA(0, 0.42, 0.92, 1));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
