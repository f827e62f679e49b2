// The first-run speech model setup as the gate drives it, and the rule of
// what covers the main window before it can be used.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelRecording.h"
#include "OrvoUI/Model/AppModelToasts.h"

namespace OrvoUI::Model {

void AppModel::downloadSpeechFiles() {
    assertMainThread();
    if (modelSetup.get().isRunning()) return;
    if (speechDownloadNeedsAccount && !account_->isSignedIn()) {
        toasts().showToast("Sign in to download");
        return;
    }
    modelSetup.set(ModelSetup::starting());
    if (hooks.onDownloadSpeechFiles) hooks.onDownloadSpeechFiles();
}

void AppModel::cancelSpeechDownload() {
    assertMainThread();
    if (!modelSetup.get().isRunning()) return;
    hooks.onCancelSpeechDownload();
    modelSetup.set(ModelSetup::idle());
}

void AppModel::importSpeechModels(const std::string& folder) {
    assertMainThread();
    if (modelSetup.get().isRunning() || speechModelSources.get().isRunning()) return;
    if (hooks.onImportSpeechModels) hooks.onImportSpeechModels(folder);
}

void AppModel::markModelsSetupDone(bool restoring) {
    assertMainThread();
    if (modelsSetupDone.get()) return;
    modelsSetupDone.set(true);
    if (!restoring) hooks.onModelsSetupDone();
}

bool AppModel::refusesWithoutService() {
    assertMainThread();
    if (!noService) return false;
    toasts().showToast(std::string(noServiceText));
    return true;
}

std::optional<AppModel::AccountGate> AppModel::accountGate() const {
    assertMainThread();
    if (live_->state() != LiveState::idle || isFinishing.get()) return std::nullopt;
    // A meeting just recorded is shown before anything is asked of the user.
    if (const auto& shown = navigation().sheet.get();
        shown && shown->kind == SheetKind::Kind::endOfMeeting)
        return std::nullopt;
    // The live screen stays until the finished meeting opens.
    const Screen& shown = navigation().screen.get();
    if (const auto& finished = recording().finishedMeetingID();
        finished && (shown.kind == Screen::Kind::live ||
                     (shown.kind == Screen::Kind::detail && shown.meetingID == *finished)))
        return std::nullopt;
    // A build without a service asks for no account, but still sets up the
    // speech models on first use.
    if (requiresAccount.get()) {
        switch (account_->state().kind) {
            case AccountState::Kind::unknown:
                return AccountGate{AccountGate::Kind::checking, {}};
            case AccountState::Kind::signedOut:
            case AccountState::Kind::signingIn:
                return AccountGate{AccountGate::Kind::signIn, {}};
            case AccountState::Kind::signedIn:
                break;
        }
    }
    if (!modelsRequired.get() || modelsSetupDone.get()) return std::nullopt;
    const auto speech = device_->speechModels();
    if (!speech || speech->missing.empty()) return std::nullopt;
    return AccountGate{AccountGate::Kind::models, modelSetup.get()};
}

}  // namespace OrvoUI::Model
