// Naming a speaker on the end-of-meeting sheet.

#include "OrvoUI/Model/Areas/AppModelRecording.h"

#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Text/Text.h"

#include <utility>

namespace OrvoUI::Model {

// Gives the name to the live session first, then to the recording's stored meeting when there is
// one, so the two agree.
void AppModelRecording::nameSpeakerAtEnd(const std::string& speakerKey,
                                         const std::optional<std::string>& name) {
    assertMainThread();
    if (speakerKey == "me" || speakerKey == "pending") return;
    std::optional<std::string> trimmed;
    if (name) {
        std::string kept = platform::text::singleLine(*name);
        // A name that comes out empty stays nullopt, like no name at all, so both renames receive
        // a cleared name.
        if (!kept.empty()) trimmed = std::move(kept);
    }
    live().rename(speakerKey, trimmed);
    const auto meetingID = live().recordedMeetingID();
    if (meetingID && store().meeting(*meetingID)) {
        store().renameSpeaker(*meetingID, speakerKey, trimmed);
    }
}

}  // namespace OrvoUI::Model
