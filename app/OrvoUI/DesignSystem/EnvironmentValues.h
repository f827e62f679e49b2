#pragma once
// The appearance and motion settings every component reads, and the rule
// that picks them from the desktop, the app's appearance setting and the
// overrides of tests and snapshots. Plain values; Environment carries them
// to QML.

#include <optional>

namespace OrvoUI::DesignSystem {

enum class ColorScheme { light, dark };

// The app's appearance setting.
enum class AppearanceChoice { light, dark, followDesktop };

// What the desktop says; absent where it says nothing (no portal, no bus, a
// key it does not offer, or "no preference").
struct DesktopSettings {
    std::optional<ColorScheme> colorScheme;
    std::optional<bool> highContrast;
    std::optional<bool> animationsEnabled;

    bool operator==(const DesktopSettings&) const = default;
};

// Set fields win over everything else.
struct EnvironmentOverrides {
    std::optional<ColorScheme> colorScheme;
    std::optional<bool> increasedContrast;
    std::optional<bool> reduceTransparency;
    std::optional<bool> reduceMotion;
    std::optional<bool> staticMotion;
    std::optional<double> uiScale;

    bool operator==(const EnvironmentOverrides&) const = default;
};

struct EnvironmentValues {
    ColorScheme colorScheme = ColorScheme::light;
    bool increasedContrast = false;
    bool reduceTransparency = false;
    bool reduceMotion = false;
    bool staticMotion = false;
    double uiScale = 1;

    // Repeating animations run only while this holds.
    bool motionAllowed() const { return !reduceMotion && !staticMotion; }

    bool operator==(const EnvironmentValues&) const = default;
};

// `reduceTransparency` is the app's own setting: the desktop offers none.
EnvironmentValues resolveEnvironment(const DesktopSettings& desktop, AppearanceChoice appearance,
                                     bool reduceTransparency,
                                     const EnvironmentOverrides& overrides);

}  // namespace OrvoUI::DesignSystem
