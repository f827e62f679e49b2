// Naming a speaker on the end-of-meeting sheet.

#include "OrvoUI/Model/AppModel.h"

#include "Text/Text.h"

namespace OrvoUI::Model {

// Names a speaker in the live session and, if the recorded meeting is already in the store, there
// too, so both hold the same name. The keys "me" and "pending" are refused, and a blank name is
// passed on as none.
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
