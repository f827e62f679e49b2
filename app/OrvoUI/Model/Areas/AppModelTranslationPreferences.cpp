// The user's translation preferences: what each change sets going, the
// targets a picker offers, switching one offered target, and cancelling the
// model's download. Opening a meeting, or another tab of it, brings back its
// stored translations.

#include "OrvoUI/Model/Areas/AppModelTranslation.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"

namespace OrvoUI::Model {

void AppModelTranslation::installPreferenceHooks(const AppModelHooks& hooks) {
    const auto tellPreferences = [&hooks] {
        if (hooks.onTranslationPreferencesChange) hooks.onTranslationPreferencesChange();
    };
    translationDisplayMode.setHook([this, tellPreferences](TranslationDisplayMode old) {
        if (old != translationDisplayMode.get()) tellPreferences();
    });
    refineParagraphTranslations.setHook([this, tellPreferences](bool old) {
        if (old != refineParagraphTranslations.get()) tellPreferences();
    });
    enabledTranslationLanguages.setHook(
        [this, tellPreferences](const std::set<TranslationDestination>& old) {
            if (old != enabledTranslationLanguages.get()) tellPreferences();
        });
}

void AppModelTranslation::screenDidChange(const Screen& old) {
    // Construction stores the first screen before the model follows it: a
    // meeting given at launch is restored when a later assignment shows it.
    const Screen& shown = navigation_.screen.get();
    if (shown.kind != Screen::Kind::detail || shown == old) return;
    restoreStoredTranslations(shown.meetingID);
}

std::vector<TranslationDestination> AppModelTranslation::translationChoices() const {
    assertMainThread();
    const std::set<TranslationDestination>& enabled = enabledTranslationLanguages.get();
    const TranslationDestination current = translationDestination.get();
    std::vector<TranslationDestination> choices;
    for (const TranslationDestination destination : allCases<TranslationDestination>()) {
        if (destination == current || enabled.count(destination)) choices.push_back(destination);
    }
    return choices;
}

bool AppModelTranslation::setTranslationLanguage(TranslationDestination language, bool enabled) {
    assertMainThread();
    std::set<TranslationDestination> languages = enabledTranslationLanguages.get();
    if (enabled) {
        languages.insert(language);
    } else {
        languages.erase(language);
    }
    if (languages.empty()) return false;
    enabledTranslationLanguages.set(languages);
    // Only withdrawing the target moves it: a target offered by other means
    // stays when another language is switched, since the choices list it.
    if (!enabled && language == translationDestination.get()) {
        for (const TranslationDestination destination : allCases<TranslationDestination>()) {
            if (!languages.count(destination)) continue;
            translationDestination.set(destination);
            break;
        }
    }
    return true;
}

void AppModelTranslation::cancelTranslationDownload() {
    assertMainThread();
    if (translationEngine.get().kind != TranslationEngineState::Kind::downloading) return;
    if (hooks().onCancelTranslationDownload) hooks().onCancelTranslationDownload();
    translationEngine.set(TranslationEngineState::needsDownload());
}

}  // namespace OrvoUI::Model
