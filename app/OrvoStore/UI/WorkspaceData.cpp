// Folders, glossary terms, knowledge notes (also those a question sends),
// stored translations and the library search of the observable store.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoStore/UI/RecordMapping.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <mutex>

namespace OrvoStore::UI {

namespace {

// The hits each list of the search screen shows at most.
constexpr std::int64_t searchHitLimit = 20;

}  // namespace

// Returns nullopt both for a name the normalizer refuses and for a failed write. On success the
// folder list is reloaded before the new folder is returned, so the caller finds it listed.
std::optional<OrvoUI::Model::MeetingFolder> PersistentMeetingStore::createFolder(
    const std::string& name) {
    executor_.assertMainThread();
    const auto normalized = OrvoUI::Model::FolderName::normalized(name);
    if (!normalized) return std::nullopt;
    const auto made = load([&] {
        return store_->createFolder(newUpperUUID(), *normalized, std::nullopt, std::nullopt);
    });
    if (!made) return std::nullopt;
    reloadFolders();
    return ui(*made);
}

// A name the normalizer refuses is ignored and the folder keeps the one it had.
void PersistentMeetingStore::renameFolder(const std::string& folderID, const std::string& name) {
    executor_.assertMainThread();
    const auto normalized = OrvoUI::Model::FolderName::normalized(name);
    if (!normalized) return;
    if (load([&] { store_->renameFolder(folderID, *normalized); })) reloadFolders();
}

void PersistentMeetingStore::deleteFolder(const std::string& folderID) {
    executor_.assertMainThread();
    // The meetings it held as shown; one filed meanwhile by another writer
    // comes named in that writer's own announcement.
    std::vector<std::string> filed;
    // Collected before the delete, while the listed meetings still name the folder; afterwards
    // there may be nothing left to tell which rows need patching.
    for (const auto& meeting : listed())
        if (meeting.folderID == folderID) filed.push_back(meeting.id);
    if (!load([&] { return store_->deleteFolder(folderID); })) return;
    // Otherwise the choice of folder for new meetings would go on pointing at the deleted one. It
    // is cleared only after the delete succeeded.
    if (newMeetingFolderID_ == folderID) newMeetingFolderID_.reset();
    reloadFolders();
    patchMeetings(filed);
}

// The shown order is read back from the store, so a failed write leaves the list as it was.
void PersistentMeetingStore::reorderFolders(const std::vector<std::string>& folderIDs) {
    executor_.assertMainThread();
    if (load([&] { store_->reorderFolders(folderIDs); })) reloadFolders();
}

namespace {

// A term the user saved, as the library keeps it: the seen text as a whole
// signed decimal number, else 0.
GlossaryRecord localRecord(const OrvoUI::Model::GlossaryTerm& term) {
    std::int64_t seen = 0;
    std::string_view text = term.seen;
    // std::from_chars accepts a minus sign but no plus, so "+12" has to lose its sign to be read
    // as 12.
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seen);
    // The reset matters for partial matches: "12 times" sets seen to 12 and stops at the space,
    // and the end test turns that back to 0. A number too large for 64 bits reports an error and
    // also gives 0.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) seen = 0;
    return {term.term, term.type, term.aliases, term.definition, term.language, seen, "local"};
}

}  // namespace

void PersistentMeetingStore::saveGlossaryTerm(const OrvoUI::Model::GlossaryTerm& term) {
    executor_.assertMainThread();
    const GlossaryRecord record = localRecord(term);
    // The list shows the write when the call returns, as the term sheet's
    // read-back needs; the store's announcement then finds it up to date.
    if (load([&] { store_->upsertGlossaryTerm(record); })) reloadGlossary();
}

// The list is read back before returning, as in saveGlossaryTerm, and only when the write
// succeeded.
void PersistentMeetingStore::deleteGlossaryTerm(const std::string& term) {
    executor_.assertMainThread();
    if (load([&] { store_->deleteGlossaryTerm(term); })) reloadGlossary();
}

// Deletions and saves go to the store in one call, and the list is reloaded once if it succeeds.
// An edit with neither returns before touching the store.
void PersistentMeetingStore::editGlossary(const std::vector<std::string>& deleting,
                                          const std::vector<OrvoUI::Model::GlossaryTerm>& saving) {
    executor_.assertMainThread();
    if (deleting.empty() && saving.empty()) return;
    std::vector<GlossaryRecord> records;
    records.reserve(saving.size());
    for (const auto& term : saving) records.push_back(localRecord(term));
    // Reading the glossary back once for the whole edit, not once a term,
    // keeps a large import from growing with the square of its size.
    if (load([&] { store_->editGlossary(deleting, records); })) reloadGlossary();
}

// The origin comes from the caller and the time from the store's clock. The list is read back
// whatever load reports, so after a failed write it shows what the library holds.
void PersistentMeetingStore::saveKnowledge(const OrvoUI::Model::KnowledgeNote& note,
                                           const std::string& origin) {
    executor_.assertMainThread();
    const KnowledgeRecord record{note.id,     note.meetingID, note.question,
                                 note.answer, origin,         store_->now()};
    load([&] { store_->saveKnowledge(record); });
    reloadKnowledge();
}

void PersistentMeetingStore::deleteKnowledge(const std::string& noteID) {
    executor_.assertMainThread();
    load([&] { store_->deleteKnowledge(noteID); });
    reloadKnowledge();
}

// Returns two separate lists, one for the meeting and one for the library, each in the order the
// store gave. A failed read leaves both empty, so a question can go on without notes.
PersistentMeetingStore::QuestionKnowledge PersistentMeetingStore::knowledgeForQuestion(
    const std::string& question, const std::optional<std::string>& meetingID) const {
    executor_.assertMainThread();
    QuestionKnowledge out;
    const auto found =
        load([&] { return store_->knowledgeForQuestion(question, meetingID, 12, 4); });
    if (!found) return out;
    for (const auto& r : found->meeting) out.meeting.push_back(ui(r));
    for (const auto& r : found->library) out.library.push_back(ui(r));
    return out;
}

// Gives the translations into one target language, keyed by line id. The source key is handed back
// in the same field storeLineTranslations takes it from, so an entry keeps its key through a save
// and a read. A failed read gives an empty map.
PersistentMeetingStore::LineTranslations PersistentMeetingStore::storedLineTranslations(
    const std::string& meetingID, const std::string& target) const {
    executor_.assertMainThread();
    LineTranslations out;
    if (auto stored = load([&] { return store_->lineTranslations(meetingID, target); }))
        for (const auto& [lineID, r] : *stored)
            out.emplace(lineID,
                        OrvoUI::Model::StoredTranslation{r.text, r.sourceKey, r.sourceLanguage});
    return out;
}

// The map's key becomes the record's line id, and the target and engine are repeated in each
// record. An empty map causes no write. The result of load is not passed on, so the caller does
// not learn of a failed save.
void PersistentMeetingStore::storeLineTranslations(const std::string& meetingID,
                                                   const std::string& target,
                                                   const LineTranslations& translations) {
    executor_.assertMainThread();
    if (translations.empty()) return;
    std::vector<LineTranslationRecord> records;
    for (const auto& [lineID, t] : translations)
        records.push_back({lineID, target, t.sourceLanguage, t.key, t.text, translationEngine});
    load([&] { store_->saveLineTranslations(meetingID, records); });
}

std::map<std::string, std::string> PersistentMeetingStore::cachedTranslations(
    const std::set<std::string>& sourceKeys) const {
    executor_.assertMainThread();
    // Without keys the answer is known to be empty, so the store is not asked.
    if (sourceKeys.empty()) return {};
    return load([&] { return store_->cachedTranslations(sourceKeys); })
        .value_or(std::map<std::string, std::string>{});
}

// The paragraph counterpart of storedLineTranslations: entries are keyed by the paragraph's first
// line, and the key is that of the whole span. The source language is left empty because none is
// read from the record.
std::map<std::string, OrvoUI::Model::StoredTranslation>
PersistentMeetingStore::storedParagraphTranslations(const std::string& meetingID,
                                                    const std::string& target) const {
    executor_.assertMainThread();
    std::map<std::string, OrvoUI::Model::StoredTranslation> out;
    if (auto stored = load([&] { return store_->paragraphTranslations(meetingID, target); }))
        for (const auto& [first, r] : *stored)
            out.emplace(first, OrvoUI::Model::StoredTranslation{r.text, r.spanKey, ""});
    return out;
}

void PersistentMeetingStore::storeParagraphTranslation(
    const std::string& meetingID, const std::string& target, const std::string& firstLineID,
    const OrvoUI::Model::StoredTranslation& translation) {
    executor_.assertMainThread();
    const ParagraphTranslationRecord record{firstLineID, target, translation.key, translation.text,
                                            translationEngine};
    load([&] { store_->saveParagraphTranslation(meetingID, record); });
}

// Passes the line ids and the optional first line id to the store in one call, for a single target
// language.
void PersistentMeetingStore::forgetTranslations(const std::string& meetingID,
                                                const std::vector<std::string>& lineIDs,
                                                const std::optional<std::string>& firstLineID,
                                                const std::string& target) {
    executor_.assertMainThread();
    load([&] { store_->deleteTranslations(meetingID, lineIDs, firstLineID, target); });
}

void PersistentMeetingStore::forgetAllTranslations() {
    executor_.assertMainThread();
    load([&] { store_->deleteAllTranslations(); });
}

// The same search without filters, so both forms share the hit limit and the grouping.
std::vector<OrvoUI::Model::SearchResultGroup> PersistentMeetingStore::search(
    const std::string& query) const {
    return searchFiltered(query, OrvoUI::Model::SearchFilters::none());
}

// Runs on the main thread and blocks it until the store answers. A failed search gives an empty
// list, as one without hits does.
std::vector<OrvoUI::Model::SearchResultGroup> PersistentMeetingStore::searchFiltered(
    const std::string& query, const OrvoUI::Model::SearchFilters& filters) const {
    executor_.assertMainThread();
    const auto results = load([&] { return store_->search(query, filters, searchHitLimit); });
    return results ? groupsOf(*results) : std::vector<OrvoUI::Model::SearchResultGroup>{};
}

// The query runs in the background and the grouping on the main thread. Query, filters and stop
// token are taken by value, since the caller's arguments may be gone before the search ends.
QCoro::Task<std::vector<OrvoUI::Model::SearchResultGroup>>
PersistentMeetingStore::searchFilteredInBackground(std::string query,
                                                   OrvoUI::Model::SearchFilters filters,
                                                   std::stop_token stop) const {
    executor_.assertMainThread();
    const std::weak_ptr<bool> alive = alive_;
    // The work captures the shared store and search state but not this object, so it can finish
    // after the object is destroyed.
    auto work = [store = store_, searches = searches_, query = std::move(query),
                 filters = std::move(filters), stop]() -> std::optional<SearchResults> {
        {
            // The closed test and the count share one lock, so a search is either counted before
            // closing or does not start; done separately, closing could slip in between.
            const std::lock_guard lock(searches->mutex);
            if (searches->closed) return std::nullopt;
            ++searches->running;
        }
        std::optional<SearchResults> results;
        // Caught here so that the count below is still lowered. The results stay empty, which the
        // coroutine answers with an empty list.
        try {
            results = store->search(query, filters, searchHitLimit, stop);
        } catch (const std::exception& error) {
            logFailure(*store, error);
        }
        {
            const std::lock_guard lock(searches->mutex);
            --searches->running;
        }
        // Notified after the count is lowered and the lock released, so a woken waiter sees the
        // new count and need not wait for this thread's lock.
        searches->idle.notify_all();
        return results;
    };
    auto background = executor_.runInBackground(std::move(work));
    const std::optional<SearchResults> results = co_await background;
    // The lists the groups read are this object's, so they are made here,
    // on the main thread, while it exists.
    if (!results || !isAlive(alive)) co_return {};
    co_return groupsOf(*results);
}

// Joins the hits with the lists this object holds: meetings, people and action items. It reads
// members, so it belongs on the main thread; searchFilteredInBackground calls it only after its
// await.
std::vector<OrvoUI::Model::SearchResultGroup> PersistentMeetingStore::groupsOf(
    const SearchResults& results) const {
    if (results.meetings.empty() && results.transcript.empty() && results.summaries.empty() &&
        results.actionItems.empty())
        return {};
    // The hit items as listed, in the records' terms the groups read.
    std::map<std::string, ActionItemRecord> items;
    for (const auto& hit : results.actionItems) {
        const auto* listed = listedAction(hit.itemID);
        // A hit the list does not hold gets no entry in the map. Repeated hits for one id fill the
        // same entry again.
        if (!listed) continue;
        ActionItemRecord& item = items[hit.itemID];
        item.id = listed->id;
        item.meetingID = listed->meetingID;
        item.task = listed->task;
        // The list marks a missing owner with an empty string while the record uses an optional,
        // so an empty id must leave it unset.
        if (!listed->ownerID.empty()) item.ownerID = listed->ownerID;
        item.dueLabel = listed->due;
        item.priority = listed->priority;
        item.status = listed->status;
        item.sourceTime = listed->sourceTime;
        item.sync = listed->sync;
        item.externalKey = listed->key;
    }
    return uiGroups(results, meetingRecords_, peopleByID_, items, now_(), calendar_);
}

}  // namespace OrvoStore::UI
