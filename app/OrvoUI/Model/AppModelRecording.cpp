// The first-run speech model setup as the model drives it, and naming a
// speaker on the end-of-meeting sheet.

#include "OrvoUI/Model/AppModel.h"

#include "Text/Text.h"

namespace OrvoUI::Model {

void AppModel::downloadSpeechFiles() {
    assertMainThread();
    if (modelSetup.get().isRunning()) return;
    if (!account_->isSignedIn()) {
        showToast("Sign in to download");
        return;
    }
    modelSetup.set(ModelSetup::starting());
    if (onDownloadSpeechFiles) onDownloadSpeechFiles();
}

void AppModel::cancelSpeechDownload() {
    assertMainThread();
    if (!modelSetup.get().isRunning()) return;
    onCancelSpeechDownload();
    modelSetup.set(ModelSetup::idle());
}

void AppModel::markModelsSetupDone(bool restoring) {
    assertMainThread();
    if (modelsSetupDone.get()) return;
    modelsSetupDone.set(true);
    if (!restoring) onModelsSetupDone();
}

void AppModel::nameSpeakerAtEnd(const std::string& speakerKey,
                                const std::optional<std::string>& name) {
    assertMainThread();
    if (speakerKey == "me" || speakerKey == "pending") return;
    std::optional<std::string> trimmed;
    if (name) {
        const std::string_view kept = platform::text::trimmedWhiteSpace(*name);
        if (!kept.empty()) trimmed = std::string(kept);
    }
    live_->rename(speakerKey, trimmed);
    const auto meetingID = live_->recordedMeetingID();
    if (meetingID && store_->meeting(*meetingID)) {
        store_->renameSpeaker(*meetingID, speakerKey, trimmed);
    }
}

}  // namespace OrvoUI::Model
