// The sample library's translations: kept in memory for the session.

#include "OrvoUI/Model/SampleMeetingStore.h"

namespace OrvoUI::Model {

// Returns a copy, so later stores do not change what the caller holds. A pair never stored gives
// an empty map, and find is used because operator[] would insert an entry and cannot be called on
// a const map.
MeetingStore::LineTranslations SampleMeetingStore::storedLineTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    const auto found = lineTranslations_.find({meetingID, target});
    return found == lineTranslations_.end() ? LineTranslations{} : found->second;
}

void SampleMeetingStore::storeLineTranslations(const std::string& meetingID,
                                               const std::string& target,
                                               const LineTranslations& translations) {
    assertMainThread();
    // Leaves before operator[] below, which would otherwise create an empty entry for the pair.
    if (translations.empty()) return;
    auto& stored = lineTranslations_[{meetingID, target}];
    // Merges instead of replacing: with l1 and l2 stored, storing l2 and l3 keeps l1, overwrites
    // l2 and adds l3.
    for (const auto& [lineID, translation] : translations) stored[lineID] = translation;
}

std::map<std::string, StoredTranslation> SampleMeetingStore::storedParagraphTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    const auto found = paragraphTranslations_.find({meetingID, target});
    return found == paragraphTranslations_.end() ? std::map<std::string, StoredTranslation>{}
                                                 : found->second;
}

void SampleMeetingStore::storeParagraphTranslation(const std::string& meetingID,
                                                   const std::string& target,
                                                   const std::string& firstLineID,
                                                   const StoredTranslation& translation) {
    assertMainThread();
    // Creates the inner map on first use; a second translation for the same first line replaces
    // the earlier one.
    paragraphTranslations_[{meetingID, target}][firstLineID] = translation;
}

// Touches one target only, so the meeting's translations into other targets stay. IDs that were
// never stored are passed over, since erasing a missing key does nothing.
void SampleMeetingStore::forgetTranslations(const std::string& meetingID,
                                            const std::vector<std::string>& lineIDs,
                                            const std::optional<std::string>& firstLineID,
                                            const std::string& target) {
    assertMainThread();
    if (const auto lines = lineTranslations_.find({meetingID, target});
        lines != lineTranslations_.end()) {
        for (const std::string& lineID : lineIDs) lines->second.erase(lineID);
    }
    // Without a firstLineID no paragraph is dropped, even if its lines were erased above.
    if (const auto paragraphs = paragraphTranslations_.find({meetingID, target});
        firstLineID && paragraphs != paragraphTranslations_.end()) {
        paragraphs->second.erase(*firstLineID);
    }
}

void SampleMeetingStore::forgetAllTranslations() {
    assertMainThread();
    lineTranslations_.clear();
    paragraphTranslations_.clear();
}

}  // namespace OrvoUI::Model
