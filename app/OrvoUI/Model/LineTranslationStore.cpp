/*
 * Passes line translation calls on to a meeting store, so that the translation code depends on a
 * small interface alone; it adds no caching, checks or locking.
 */
#include "OrvoUI/Model/LineTranslationStore.h"

#include "OrvoUI/Model/Services/MeetingStore.h"

namespace OrvoUI::Model {

// Shares ownership, so the store lives at least as long as this object. The pointer must not be
// null: every call goes through it unchecked.
MeetingTranslationStore::MeetingTranslationStore(std::shared_ptr<MeetingStore> store)
    : store_(std::move(store)) {}

LineTranslationStore::LineTranslations MeetingTranslationStore::storedLineTranslations(
    const std::string& meetingID, const std::string& target) const {
    return store_->storedLineTranslations(meetingID, target);
}

void MeetingTranslationStore::storeLineTranslations(const std::string& meetingID,
                                                    const std::string& target,
                                                    const LineTranslations& translations) {
    store_->storeLineTranslations(meetingID, target, translations);
}

std::map<std::string, std::string> MeetingTranslationStore::cachedTranslations(
    const std::set<std::string>& sourceKeys) const {
    return store_->cachedTranslations(sourceKeys);
}

}  // namespace OrvoUI::Model
