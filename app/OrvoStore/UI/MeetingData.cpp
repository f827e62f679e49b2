// Per-meeting data of the observable store beside the transcript: summary
// versions, the context attached to a meeting, the cloud request log with
// the proof of what was last sent, and the translations' storage.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoStore/UI/RecordMapping.h"
#include "OrvoUI/Model/CalendarFormatter.h"
#include "OrvoUI/Model/SummaryDocument.h"

namespace OrvoStore::UI {

using OrvoUI::Model::CloudRequestLog;

// Builds one label per stored version, in the order the store returns them: version 3 created at
// 14:05 reads "Version 3 · 14:05". The label carries no date, so the number is what tells apart
// versions made at the same time on different days. A failed read gives an empty list.
std::vector<OrvoUI::Model::SummaryVersion> PersistentMeetingStore::summaryVersions(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    std::vector<OrvoUI::Model::SummaryVersion> out;
    const auto infos = load([&] { return store_->summaryVersionInfo(meetingID); });
    if (!infos) return out;
    OrvoUI::Model::CalendarFormatter formatter(calendar_, "en_US_POSIX");
    for (const auto& info : *infos)
        out.push_back({info.version,
                       "Version " + std::to_string(info.version) + " \u00B7 " +
                           formatter.format(info.createdAt, "HH:mm"),
                       info.isCurrent});
    return out;
}

std::vector<OrvoUI::Model::SummarySection> PersistentMeetingStore::summaryOfVersion(
    const std::string& meetingID, std::int64_t version) const {
    executor_.assertMainThread();
    const auto record = load([&] { return store_->summary(meetingID, version); });
    // Two layers of optional: the outer one is empty when the read failed, the inner one when the
    // store has no such summary. Both must be tested before the double dereference, and both end
    // as an empty list.
    if (!record || !*record) return {};
    return uiSections(**record);
}

void PersistentMeetingStore::restoreSummary(const std::string& meetingID, std::int64_t version) {
    executor_.assertMainThread();
    // Held in a named local so that it lasts until the method returns and covers the write as well
    // as bumpRevision.
    const auto own = ownWrites();
    if (load([&] { store_->restoreSummary(meetingID, version); })) bumpRevision();
}

std::vector<OrvoUI::Model::AttachedContext::Item> PersistentMeetingStore::meetingContext(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    using Item = OrvoUI::Model::AttachedContext::Item;
    using Kind = OrvoUI::Model::AttachedContext::Kind;
    std::vector<Item> out;
    // Only the word "note" maps to a note; whatever else is stored comes back as a file.
    // saveMeetingContext writes these same words, so change both together.
    if (auto records = load([&] { return store_->meetingContext(meetingID); }))
        for (const auto& r : *records)
            out.push_back(Item{r.id, r.kind == "note" ? Kind::note : Kind::file, r.name, r.origin,
                               r.body, r.included, r.addedAt});
    return out;
}

bool PersistentMeetingStore::saveMeetingContext(const OrvoUI::Model::AttachedContext::Item& item,
                                                const std::string& meetingID) {
    executor_.assertMainThread();
    const MeetingContextRecord record{
        item.id,
        meetingID,
        item.kind == OrvoUI::Model::AttachedContext::Kind::file ? "file" : "note",
        item.name,
        item.origin,
        item.text,
        item.included,
        item.addedAt};
    // A refused item (a thirteenth, an empty one) is reported as false.
    return load([&] { store_->saveMeetingContext(record); }).has_value();
}

void PersistentMeetingStore::setMeetingContextIncluded(const std::string& itemID,
                                                       const std::string& meetingID,
                                                       bool included) {
    executor_.assertMainThread();
    // The outcome is not passed on; a caller that needs it has to read meetingContext again.
    load([&] { store_->setMeetingContextIncluded(itemID, meetingID, included); });
}

void PersistentMeetingStore::deleteMeetingContext(const std::string& itemID,
                                                  const std::string& meetingID) {
    executor_.assertMainThread();
    load([&] { store_->deleteMeetingContext(itemID, meetingID); });
}

std::vector<CloudRequestLog> PersistentMeetingStore::cloudLog(const std::string& meetingID) const {
    executor_.assertMainThread();
    // A failed read looks the same as a meeting without requests.
    return load([&] { return store_->cloudRequests(meetingID); })
        .value_or(std::vector<CloudRequestLog>{});
}

std::optional<std::string> PersistentMeetingStore::transcriptHash(
    const std::string& meetingID) const {
    // transcript is called here without load, so this method catches and logs failures itself. No
    // value means that no hash could be made, which callers must not take for a match.
    try {
        return OrvoUI::Model::SummaryDocument::contextHash(transcript(meetingID));
    } catch (const std::exception& error) {
        logFailure(error);
        return std::nullopt;
    }
}

void PersistentMeetingStore::recordCloudRequest(const CloudRequestLog& entry) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    if (load([&] { return store_->recordCloudRequest(entry); })) bumpRevision();
    // The log entry above is written for failed requests too; only the proof needs all of these.
    // The ID is tested before isAIAllowed dereferences it. The hash test also guards the
    // comparison below, where two empty optionals would count as equal and an empty one would then
    // be dereferenced.
    if (!entry.meetingID || !entry.succeeded || !entry.sourceContextHash ||
        !isAIAllowed(*entry.meetingID))
        return;
    // Proof only of a transcript that is still the one sent.
    if (transcriptHash(*entry.meetingID) == entry.sourceContextHash)
        load([&] { store_->rememberCloudContext(*entry.meetingID, *entry.sourceContextHash); });
}

// Compares the remembered hash with one made afresh from the transcript. If A was remembered and
// the transcript now hashes to B, the answer is false, with nothing having to clear A.
bool PersistentMeetingStore::hasCurrentCloudContext(const std::string& meetingID) const {
    executor_.assertMainThread();
    if (!isAIAllowed(meetingID)) return false;
    const auto stored = load([&] { return store_->cloudContextHash(meetingID); });
    if (!stored || !*stored) return false;
    // An empty optional never equals a string, so a transcript that could not be hashed gives
    // false.
    return transcriptHash(meetingID) == **stored;
}

OrvoUI::Model::TranslationStorage PersistentMeetingStore::translationStorage() const {
    executor_.assertMainThread();
    const auto stored = load([&] { return store_->translationStorage(); });
    if (!stored) return {};
    return {stored->count, stored->bytes};
}

}  // namespace OrvoStore::UI
