/*
 * Derives display values for people from records passed in, keeping no state between calls.
 * Lookups scan their list from the front and return copies, so a result stays valid after the list
 * changes. Voice states map to fixed icons, token names and texts.
 */
#include "OrvoUI/Model/PeopleDirectory.h"

#include "OrvoUI/Model/SampleData/SampleDataScreens.h"

#include <algorithm>

namespace OrvoUI::Model::People {

std::string subtitle(const std::string& role, std::int64_t meetingCount) {
    const std::string count =
        std::to_string(meetingCount) + (meetingCount == 1 ? " meeting" : " meetings");
    // No role, no separator before the count.
    return role.empty() ? count : role + " · " + count;
}

PersonSummary summary(const std::vector<PersonSummary>& directory, const std::string& personID) {
    const auto found = std::find_if(directory.begin(), directory.end(),
                                    [&](const PersonSummary& s) { return s.personID == personID; });
    // A person without an entry still gets a usable summary, so callers need no separate case for
    // an unknown id.
    if (found != directory.end()) return *found;
    return PersonSummary{personID, VoiceProfile::none, 0};
}

std::vector<Meeting> meetingsOf(const MeetingList& meetings, const std::string& personID,
                                std::size_t limit) {
    std::vector<Meeting> chosen;
    for (const Meeting& meeting : meetings) {
        // Checked before each meeting is looked at, so a limit of 0 gives an empty list and the
        // scan stops once enough are found.
        if (chosen.size() >= limit) break;
        const auto& ids = meeting.speakerIDs;
        // A meeting is added once even if the id occurs twice among its speakers.
        if (std::find(ids.begin(), ids.end(), personID) != ids.end()) chosen.push_back(meeting);
    }
    return chosen;
}

VoiceLook voiceLook(VoiceProfile voice) {
    switch (voice) {
        case VoiceProfile::enrolled:
            return {Icon::verified, "localText"};
        case VoiceProfile::learning:
            return {Icon::pending, "warnText"};
        case VoiceProfile::none:
            break;
    }
    // Reached for the state without a profile. The token names are literals, so the returned view
    // stays valid.
    return {Icon::doNotDisturb, "t3"};
}

std::string voiceDescription(VoiceProfile voice, bool sampleStore) {
    // The sample store's texts take precedence for every voice state.
    if (sampleStore) return SampleData::voiceText(voice);
    switch (voice) {
        case VoiceProfile::enrolled:
            return "A voice profile is stored on this computer for this person.";
        case VoiceProfile::learning:
            return "Orvo is collecting this person’s voice from meetings where you named them.";
        case VoiceProfile::none:
            break;
    }
    return "No voice data. This person is labelled “Speaker N” in new meetings until you name "
           "them.";
}

}  // namespace OrvoUI::Model::People
