/*
 * Holds the switches' starting values in one map built on first use; a new SettingsViewState
 * copies it into its own toggles, so flipping a switch in one view leaves these defaults as they
 * are.
 */
#include "OrvoUI/Surfaces/Settings/SettingsViewState.h"

namespace OrvoUI::Surfaces {

const std::map<std::string, bool>& SettingsViewState::defaultToggles() {
    static const std::map<std::string, bool> toggles{
        {"launch", true},     {"autoCal", true},    {"notif", true},
        {"showTs", true},     {"showLang", true},   {"noise", true},
        {"spkDetect", true},  {"autoName", true},   {"meMic", true},
        {"fillerDef", true},  {"redEmail", true},   {"redPhone", true},
        {"redCustom", true},  {"touchId", false},   {"mcp", false},
        {"ovAutoHide", true}, {"budgetWarn", true}, {"shareDiagnostics", true},
    };
    return toggles;
}

}  // namespace OrvoUI::Surfaces
