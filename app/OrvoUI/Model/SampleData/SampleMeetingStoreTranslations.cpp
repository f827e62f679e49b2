// The sample library's translations: kept in memory for the session.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

namespace OrvoUI::Model {

// The lookup is left to translations_, which holds line and paragraph translations alike. This
// class adds the main-thread check, made first in each method here so that no access to the shared
// member comes before it.
MeetingStore::LineTranslations SampleMeetingStore::storedLineTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    return translations_.lines(meetingID, target);
}

void SampleMeetingStore::storeLineTranslations(const std::string& meetingID,
                                               const std::string& target,
                                               const LineTranslations& translations) {
    assertMainThread();
    translations_.storeLines(meetingID, target, translations);
}

std::map<std::string, StoredTranslation> SampleMeetingStore::storedParagraphTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    return translations_.paragraphs(meetingID, target);
}

// A paragraph is addressed by the ID of its first line within the meeting and target, so
// forgetTranslations needs the same ID to name it again.
void SampleMeetingStore::storeParagraphTranslation(const std::string& meetingID,
                                                   const std::string& target,
                                                   const std::string& firstLineID,
                                                   const StoredTranslation& translation) {
    assertMainThread();
    translations_.storeParagraph(meetingID, target, firstLineID, translation);
}

// firstLineID is handed on as an optional, so a caller can name lines without naming a paragraph.
void SampleMeetingStore::forgetTranslations(const std::string& meetingID,
                                            const std::vector<std::string>& lineIDs,
                                            const std::optional<std::string>& firstLineID,
                                            const std::string& target) {
    assertMainThread();
    translations_.forget(meetingID, lineIDs, firstLineID, target);
}

// Takes no meeting or target: line and paragraph translations go together.
void SampleMeetingStore::forgetAllTranslations() {
    assertMainThread();
    translations_.clear();
}

}  // namespace OrvoUI::Model
