/*
 * Works out the effective settings in two passes: first from the desktop and the app's choices,
 * then with the overrides laid on top. The result depends on the arguments alone, so Environment
 * can recompute it after a change and compare it with the values it holds.
 */
#include "OrvoUI/DesignSystem/EnvironmentValues.h"

namespace OrvoUI::DesignSystem {

EnvironmentValues resolveEnvironment(const DesktopSettings& desktop, AppearanceChoice appearance,
                                     bool reduceTransparency,
                                     const EnvironmentOverrides& overrides) {
    EnvironmentValues values;
    switch (appearance) {
        case AppearanceChoice::light:
            values.colorScheme = ColorScheme::light;
            break;
        case AppearanceChoice::dark:
            values.colorScheme = ColorScheme::dark;
            break;
        case AppearanceChoice::followDesktop:
            values.colorScheme = desktop.colorScheme.value_or(ColorScheme::light);
            break;
    }
    values.increasedContrast = desktop.highContrast.value_or(false);
    // The desktop states the opposite sense: animations off gives true here, and an unknown
    // setting counts as on, giving false.
    values.reduceMotion = !desktop.animationsEnabled.value_or(true);
    values.reduceTransparency = reduceTransparency;

    values.colorScheme = overrides.colorScheme.value_or(values.colorScheme);
    // An override of false is still set and wins: high contrast on the desktop with false here
    // gives false.
    values.increasedContrast = overrides.increasedContrast.value_or(values.increasedContrast);
    values.reduceTransparency = overrides.reduceTransparency.value_or(values.reduceTransparency);
    values.reduceMotion = overrides.reduceMotion.value_or(values.reduceMotion);
    values.staticMotion = overrides.staticMotion.value_or(values.staticMotion);
    values.uiScale = overrides.uiScale.value_or(values.uiScale);
    return values;
}

}  // namespace OrvoUI::DesignSystem
