#pragma once
// A tab of the settings screen, which the application model keeps so that
// menus and other screens can open settings on a tab. Its icons, tints and
// titles belong to the settings screen.

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class SettingsTab {
    general,
    audio,
    transcription,
    translation,
    ai,
    privacy,
    storage,
    models,
    shortcuts,
    advanced,
    updates,
    about,
    appearance,
    integrations,
};

constexpr auto rawValueTable(SettingsTab) {
    using T = SettingsTab;
    return platform::rawValues<T>({
        {T::general, "general"},
        {T::audio, "audio"},
        {T::transcription, "transcription"},
        {T::translation, "translation"},
        {T::ai, "ai"},
        {T::privacy, "privacy"},
        {T::storage, "storage"},
        {T::models, "models"},
        {T::shortcuts, "shortcuts"},
        {T::advanced, "advanced"},
        {T::updates, "updates"},
        {T::about, "about"},
        {T::appearance, "appearance"},
        {T::integrations, "integrations"},
    });
}

}  // namespace OrvoUI::Model
