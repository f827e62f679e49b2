// The speech model setup as Settings, onboarding and the banner drive it,
// and the rule of what covers the main window before it can be used.

#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"

namespace OrvoUI::Model {

AppModelModelSetup::AppModelModelSetup(AppModel& model, AppModelToasts& toasts,
                                       AppModelNavigation& navigation, AppModelRecording& recording,
                                       AppModelService& service, AppModelTranslation& translation)
    : AppModelArea(model),
      toasts_(toasts),
      navigation_(navigation),
      recording_(recording),
      service_(service),
      translation_(translation) {}

// Does nothing while a setup is already running. The account check comes before any state changes,
// so a refused download leaves modelSetup as it was and shows only the toast.
void AppModelModelSetup::downloadSpeechFiles() {
    assertMainThread();
    if (modelSetup.get().isRunning()) return;
    if (speechDownloadNeedsAccount && !account().isSignedIn()) {
        toasts_.showGuidanceToast("Sign in to download");
        return;
    }
    // Set before the hook runs, so a state the hook reports at once replaces this one instead of
    // being overwritten by it.
    modelSetup.set(ModelSetup::starting());
    if (hooks().onDownloadSpeechFiles) hooks().onDownloadSpeechFiles();
}

void AppModelModelSetup::cancelSpeechDownload() {
    assertMainThread();
    if (!modelSetup.get().isRunning()) return;
    // The reverse order of the start: the hook goes first and idle is set last, so idle stands
    // whatever state the hook left while cancelling.
    hooks().onCancelSpeechDownload();
    modelSetup.set(ModelSetup::idle());
}

void AppModelModelSetup::importSpeechModels(const std::string& folder) {
    assertMainThread();
    // Refused without a toast while a setup or any work on the model sources is under way. This
    // method sets no state itself; progress is read from speechModelSources.
    if (modelSetup.get().isRunning() || speechModelSources.get().isRunning()) return;
    if (hooks().onImportSpeechModels) hooks().onImportSpeechModels(folder);
}

bool AppModelModelSetup::speechImportRunning() const {
    assertMainThread();
    const SpeechModelSources& sources = speechModelSources.get();
    // The folder is what marks running work as an import. Sources that run without one are not an
    // import, so cancelSpeechImport leaves them alone.
    return sources.isRunning() && sources.folder.has_value();
}

void AppModelModelSetup::cancelSpeechImport() {
    assertMainThread();
    if (speechImportRunning()) hooks().onCancelSpeechImport();
}

// Takes effect once: a later call returns before the hook. With restoring true the flag is set
// silently, and a later call with false then tells nothing either.
void AppModelModelSetup::markModelsSetupDone(bool restoring) {
    assertMainThread();
    if (modelsSetupDone.get()) return;
    modelsSetupDone.set(true);
    if (!restoring) hooks().onModelsSetupDone();
}

bool AppModelModelSetup::showsMissingModelsBanner() const {
    assertMainThread();
    if (!modelsRequired.get() || missingModelsBannerDismissed.get()) return false;
    const auto speech = device().speechModels();
    // No status from the device means no banner, so models are reported missing only once the
    // device has named at least one.
    return speech && !speech->missing.empty();
}

void AppModelModelSetup::dismissMissingModelsBanner() {
    assertMainThread();
    missingModelsBannerDismissed.set(true);
}

bool AppModelModelSetup::modelWorkRunning() const {
    assertMainThread();
    return modelSetup.get().isRunning() ||
           speechModelSources.get().activity == SpeechModelSources::Activity::downloading ||
           speechImportRunning() ||
           translation_.translationEngine.get().kind == TranslationEngineState::Kind::downloading;
}

void AppModelModelSetup::stopModelWork() {
    assertMainThread();
    // The two speech cancels check for themselves whether their work is running, so no check is
    // needed here first.
    cancelSpeechDownload();
    cancelSpeechImport();
    translation_.cancelTranslationDownload();
}

// No value means nothing covers the window. The exceptions for a recording, its finishing and its
// result are tested before the account, so a lost sign-in does not cover any of them.
std::optional<AppModelModelSetup::AccountGate> AppModelModelSetup::accountGate() const {
    assertMainThread();
    if (live().state() != LiveState::idle || isFinishingOf(model_)) return std::nullopt;
    // A meeting just recorded is shown before anything is asked of the user.
    if (const auto& shown = navigation_.sheet.get();
        shown && shown->kind == SheetKind::Kind::endOfMeeting)
        return std::nullopt;
    // The live screen stays until the finished meeting opens.
    const Screen& shown = navigation_.screen.get();
    // With finished meeting "m1", the live screen and the detail of "m1" stay uncovered, while the
    // detail of "m2" goes on to the account check.
    if (const auto& finished = recording_.finishedMeetingID();
        finished && (shown.kind == Screen::Kind::live ||
                     (shown.kind == Screen::Kind::detail && shown.meetingID == *finished)))
        return std::nullopt;
    // Missing speech models cover nothing: the banner tells of them.
    if (!service_.requiresAccount.get()) return std::nullopt;
    // An unknown state shows checking rather than sign-in, so a user whose account is still being
    // read is not asked to sign in. The sign-in gate stays up during signingIn, until the state
    // becomes signedIn.
    switch (account().state().kind) {
        case AccountState::Kind::unknown:
            return AccountGate{AccountGate::Kind::checking};
        case AccountState::Kind::signedOut:
        case AccountState::Kind::signingIn:
            return AccountGate{AccountGate::Kind::signIn};
        case AccountState::Kind::signedIn:
            break;
    }
    return std::nullopt;
}

}  // namespace OrvoUI::Model
