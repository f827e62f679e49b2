#pragma once
// What one settings view keeps while it stays on screen: its own tab (used
// whenever the model does not hold it), the values of the mock table's
// switches and segments, whether the inline sign-in form is open, and the
// four confirmations it may be asking. Made with the view, dropped with it,
// never stored.

#include "OrvoUI/Model/SettingsTab.h"

#include <map>
#include <string>

namespace OrvoUI::Surfaces {

struct SettingsViewState {
    Model::SettingsTab localTab = Model::SettingsTab::general;
    std::map<std::string, bool> toggles = defaultToggles();
    std::map<std::string, int> segments{};
    bool showSignInForm = false;
    bool confirmClearTranslations = false;
    bool confirmDeleteSpeech = false;
    bool confirmDeleteTranslationFiles = false;
    // "Clean up…" of old audio asks before anything is deleted.
    bool confirmCleanUpAudio = false;

    static const std::map<std::string, bool>& defaultToggles();

    bool operator==(const SettingsViewState&) const = default;
};

}  // namespace OrvoUI::Surfaces
