/*
 * Supplies the answers a meeting store gives when an implementation has nothing better, and keeps
 * one shared list of meetings up to date as changes are announced. Most defaults check the main
 * thread, then return an empty value or do nothing; a few build on other store calls, and some
 * throw. A change goes out through announceNamed, which sets the changed ids and emits; the
 * constructor's own handler runs first and revises or drops the cached list, then the listeners
 * read both. The store must therefore already hold the new state when it announces, because the
 * revision reads each named meeting back from it.
 */
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace OrvoUI::Model {

namespace {

constexpr const char* webSummariesUnavailable = "Web summaries aren\u2019t available here.";

}  // namespace

// The handler consumes the flag announceNamed sets just before emitting, so only the emission that
// carries names keeps them. It has to be the first connection and a direct one: a listener that
// emits again would otherwise find the flag still set, and its unnamed change would pass for the
// named one.
MeetingStore::MeetingStore(QObject* parent) : QObject(parent) {
    // Connected before any listener, so every listener reads the new list.
    connect(
        this, &MeetingStore::changed, this,
        [this](Topic topic) {
            // The topic is tested first so that a change of another topic leaves the flag alone.
            if (topic == Topic::meetingData && !std::exchange(namingData_, false))
                announcedMeetingData_.reset();
            if (topic != Topic::meetings) return;
            // A change emitted without names while another's are announced
            // (a listener writing again) is not that change: any meeting may
            // have changed, for its listeners and the outer one's still to come.
            if (!std::exchange(naming_, false)) announcedMeetings_.reset();
            // Runs before listeners are told, so a listener calling sharedMeetings() gets a list
            // that includes this change.
            reviseSharedMeetings();
        },
        Qt::DirectConnection);
}

std::optional<LibraryOpenFailure> MeetingStore::lastFailure() const {
    assertMainThread();
    return std::nullopt;
}

// The speaker "me" gets no presence, and the transcript is not even read for it. Others are worked
// out from the lines of the transcript on every call; nothing is cached here.
std::optional<SpeakerPresence> MeetingStore::speakerPresence(const std::string& meetingID,
                                                             const std::string& speakerID) const {
    assertMainThread();
    if (speakerID == "me") return std::nullopt;
    return presenceFromLines(transcript(meetingID), speakerID);
}

std::vector<SpeakerHint> MeetingStore::speakerHints(const std::string&) const {
    assertMainThread();
    return {};
}

void MeetingStore::declineSpeakerHint(const std::string&, const SpeakerHint&) {
    assertMainThread();
}

void MeetingStore::setTitle(const std::string&, const std::string&) {
    assertMainThread();
}

// The instruction is dropped: this is a plain regenerateSummary, and any error from it reaches
// whoever awaits this task.
QCoro::Task<void> MeetingStore::regenerateSummaryWithInstruction(std::string meetingID,
                                                                 std::string) {
    assertMainThread();
    co_await regenerateSummary(std::move(meetingID));
}

std::optional<std::string> MeetingStore::summaryMarkdown(const std::string&) const {
    assertMainThread();
    return std::nullopt;
}

void MeetingStore::saveSummaryMarkdown(const std::string&, const std::string&) {
    assertMainThread();
}

// Throws where saveSummaryMarkdown quietly does nothing, so a caller saving an edited version
// learns that it was not kept.
void MeetingStore::saveSummaryVersionMarkdown(const std::string&, const std::string&,
                                              std::int64_t) {
    assertMainThread();
    throw platform::Error("summary versions are not kept here");
}

std::optional<WebSummary> MeetingStore::webSummary(const std::string&, WebSummaryLayout) const {
    assertMainThread();
    return std::nullopt;
}

std::vector<WebSummaryLayout> MeetingStore::webSummaryLayouts(const std::string&) const {
    assertMainThread();
    return {};
}

QCoro::Task<void> MeetingStore::generateWebSummary(std::string, WebSummaryLayout, std::string) {
    assertMainThread();
    throw AIServiceError::failed(webSummariesUnavailable, AIFailureKind::unknown);
    // Never reached, but its presence makes this function a coroutine: the error is kept in the
    // task and thrown when the caller awaits it, not at the call itself.
    co_return;
}

QCoro::Task<WebSummary> MeetingStore::editWebSummary(std::string, WebSummaryLayout, std::string,
                                                     std::string) {
    assertMainThread();
    throw AIServiceError::failed(webSummariesUnavailable, AIFailureKind::unknown);
    // As in generateWebSummary, this makes the body a coroutine; the empty summary is never handed
    // out.
    co_return WebSummary{};
}

void MeetingStore::saveWebSummaryHTML(const std::string&, const std::string&, WebSummaryLayout) {
    assertMainThread();
}

bool MeetingStore::hasCurrentCloudContext(const std::string&) const {
    assertMainThread();
    return false;
}

// Denied unless an implementation knows the meeting's own setting: a store
// that cannot tell must not let a transcript leave the machine.
bool MeetingStore::isAIAllowed(const std::string&) const {
    assertMainThread();
    return false;
}

bool MeetingStore::setAIEnabled(bool, const std::string&) {
    assertMainThread();
    return false;
}

MeetingStore::LineTranslations MeetingStore::storedLineTranslations(const std::string&,
                                                                    const std::string&) const {
    assertMainThread();
    return {};
}

void MeetingStore::storeLineTranslations(const std::string&, const std::string&,
                                         const LineTranslations&) {
    assertMainThread();
}

std::map<std::string, std::string> MeetingStore::cachedTranslations(
    const std::set<std::string>&) const {
    assertMainThread();
    return {};
}

std::map<std::string, StoredTranslation> MeetingStore::storedParagraphTranslations(
    const std::string&, const std::string&) const {
    assertMainThread();
    return {};
}

void MeetingStore::storeParagraphTranslation(const std::string&, const std::string&,
                                             const std::string&, const StoredTranslation&) {
    assertMainThread();
}

void MeetingStore::forgetTranslations(const std::string&, const std::vector<std::string>&,
                                      const std::optional<std::string>&, const std::string&) {
    assertMainThread();
}

TranslationStorage MeetingStore::translationStorage() const {
    assertMainThread();
    return {};
}

void MeetingStore::forgetAllTranslations() {
    assertMainThread();
}

std::vector<KnowledgeNote> MeetingStore::knowledge() const {
    assertMainThread();
    return {};
}

void MeetingStore::saveKnowledge(const KnowledgeNote&, const std::string&) {
    assertMainThread();
}

void MeetingStore::deleteKnowledge(const std::string&) {
    assertMainThread();
}

std::vector<AttachedContext::Item> MeetingStore::meetingContext(const std::string&) const {
    assertMainThread();
    return {};
}

bool MeetingStore::saveMeetingContext(const AttachedContext::Item&, const std::string&) {
    assertMainThread();
    return false;
}

void MeetingStore::setMeetingContextIncluded(const std::string&, const std::string&, bool) {
    assertMainThread();
}

void MeetingStore::deleteMeetingContext(const std::string&, const std::string&) {
    assertMainThread();
}

void MeetingStore::saveGlossaryTerm(const GlossaryTerm&) {
    assertMainThread();
}

void MeetingStore::deleteGlossaryTerm(const std::string&) {
    assertMainThread();
}

// Deletes come before saves, so a term that is in both lists ends up saved. Each term goes through
// the single-term calls, which means an implementation of those two gets this one as well, but
// without any grouping: a failure halfway leaves the earlier terms changed.
void MeetingStore::editGlossary(const std::vector<std::string>& deleting,
                                const std::vector<GlossaryTerm>& saving) {
    assertMainThread();
    for (const std::string& term : deleting) deleteGlossaryTerm(term);
    for (const GlossaryTerm& term : saving) saveGlossaryTerm(term);
}

// The filters are not applied here: the hits of the plain search come back unnarrowed.
std::vector<SearchResultGroup> MeetingStore::searchFiltered(const std::string& query,
                                                            const SearchFilters&) const {
    assertMainThread();
    return search(query);
}

// Despite the name this searches on the calling thread, which must be the main one since
// searchFiltered checks it. Nothing suspends and the stop token is not read, so a search once
// begun runs to its end.
QCoro::Task<std::vector<SearchResultGroup>> MeetingStore::searchFilteredInBackground(
    std::string query, SearchFilters filters, std::stop_token) const {
    co_return searchFiltered(query, filters);
}

void MeetingStore::setTemplate(const std::string&, const std::string&) {
    assertMainThread();
}

ActionStatus MeetingStore::status(const ActionItem& item) const {
    assertMainThread();
    if (isDone(item)) return ActionStatus::done;
    // The store says it is open, so an item that calls itself done is not.
    return item.status == ActionStatus::done ? ActionStatus::todo : item.status;
}

// Only done or not done is kept: every status other than done is stored as the same open mark.
void MeetingStore::setStatus(const std::string& itemID, ActionStatus status) {
    assertMainThread();
    setDone(itemID, status == ActionStatus::done);
}

std::vector<SummarySection> MeetingStore::summaryOfVersion(const std::string&, std::int64_t) const {
    assertMainThread();
    return {};
}

void MeetingStore::restoreSummary(const std::string&, std::int64_t) {
    assertMainThread();
}

std::vector<AudioFileInfo> MeetingStore::audioFiles(const std::string&) const {
    assertMainThread();
    return {};
}

std::optional<MeetingWaveform> MeetingStore::waveform(const std::string&) {
    assertMainThread();
    return std::nullopt;
}

void MeetingStore::retryWaveform(const std::string&) {
    assertMainThread();
}

std::vector<CloudRequestLog> MeetingStore::cloudLog(const std::string&) const {
    assertMainThread();
    return {};
}

void MeetingStore::recordCloudRequest(const CloudRequestLog&) {
    assertMainThread();
}

std::optional<std::string> MeetingStore::storageLocation() const {
    assertMainThread();
    return std::nullopt;
}

std::vector<MeetingFolder> MeetingStore::folders() const {
    assertMainThread();
    return {};
}

std::optional<MeetingFolder> MeetingStore::createFolder(const std::string&) {
    assertMainThread();
    return std::nullopt;
}

void MeetingStore::renameFolder(const std::string&, const std::string&) {
    assertMainThread();
}

void MeetingStore::deleteFolder(const std::string&) {
    assertMainThread();
}

void MeetingStore::reorderFolders(const std::vector<std::string>&) {
    assertMainThread();
}

void MeetingStore::moveMeeting(const std::string&, const std::optional<std::string>&) {
    assertMainThread();
}

std::optional<std::string> MeetingStore::newMeetingFolderID() const {
    assertMainThread();
    return std::nullopt;
}

void MeetingStore::setNewMeetingFolderID(const std::optional<std::string>&) {
    assertMainThread();
}

std::optional<SpeakerEdit> MeetingStore::mergeSpeaker(const std::string&, const std::string&,
                                                      const std::string&) {
    assertMainThread();
    return std::nullopt;
}

std::optional<SpeakerEdit> MeetingStore::reassignLines(const std::string&,
                                                       const std::vector<std::string>&,
                                                       const std::string&) {
    assertMainThread();
    return std::nullopt;
}

void MeetingStore::undoSpeakerEdit(const SpeakerEdit&) {
    assertMainThread();
}

// One key per transcript line is collected, repeats included, so the new key is chosen with every
// speaker present in the lines in view.
std::string MeetingStore::newSpeakerID(const std::string& meetingID) const {
    assertMainThread();
    std::vector<std::string> keys;
    for (const auto& line : transcript(meetingID)) keys.push_back(line.speakerID);
    return SpeakerKeys::newSpeakerKey(keys);
}

bool MeetingStore::speakersChangedSinceSummary(const std::string&) const {
    assertMainThread();
    return false;
}

bool MeetingStore::isSampleStore() const {
    assertMainThread();
    return false;
}

// Meant to be read while changed(meetings) is being delivered. No value means any meeting may have
// changed, which differs from an empty list, where no meeting is named. Outside an announcement
// there is no value.
std::optional<std::vector<std::string>> MeetingStore::changedMeetings() const {
    assertMainThread();
    return announcedMeetings_;
}

std::optional<std::vector<std::string>> MeetingStore::changedMeetingData() const {
    assertMainThread();
    return announcedMeetingData_;
}

// Built on first use and then handed out again until a change drops it. A caller that holds on to
// the pointer keeps its snapshot: reviseSharedMeetings leaves a held list alone, at the price of a
// full read the next time.
std::shared_ptr<const MeetingList> MeetingStore::sharedMeetings() const {
    assertMainThread();
    if (!sharedMeetings_) sharedMeetings_ = std::make_shared<MeetingList>(meetings());
    return sharedMeetings_;
}

// Without a position a new meeting cannot be placed, so in a store that keeps this default an
// announced new meeting makes the whole list be read again.
std::optional<std::size_t> MeetingStore::meetingPosition(const std::string&) const {
    assertMainThread();
    return std::nullopt;
}

void MeetingStore::forgetSharedMeetings() {
    sharedMeetings_.reset();
}

// Patches the cached list with the named meetings instead of reading the library again. With A B C
// D cached and B deleted, C edited and E new at position 0, C is replaced at index 2, index 1 is
// taken out to leave A C D, and E goes in at 0: E A C D.
void MeetingStore::reviseSharedMeetings() {
    // A list someone still holds, or a change nobody named, is read again.
    if (!sharedMeetings_ || sharedMeetings_.use_count() > 1 || !announcedMeetings_) {
        sharedMeetings_.reset();
        return;
    }
    // Moved, not copied, into a list of its own, so a holder of the old one
    // before the change could never see it change under it.
    auto next = std::make_shared<MeetingList>(std::move(*sharedMeetings_));
    // Empty from here until the last line, so every early way out leaves no half-revised list
    // behind; the next sharedMeetings() reads a full one.
    sharedMeetings_.reset();
    MeetingList::Entries& entries = next->entries();
    const std::vector<std::string>& named = *announcedMeetings_;
    // A few named meetings are looked for in turn; more (a page of the
    // library coming in) by one index of the list, so a change costs one
    // pass over the list at most.
    constexpr std::size_t lookedForInTurn = 8;
    std::unordered_map<std::string_view, std::size_t> index;
    if (named.size() > lookedForInTurn) {
        index.reserve(entries.size());
        // If an id occurs twice, emplace keeps the first place, the same one the search in turn
        // would find.
        for (std::size_t at = 0; at < entries.size(); ++at) index.emplace(entries[at]->id, at);
    }
    const auto find = [&](const std::string& id) -> std::optional<std::size_t> {
        if (named.size() > lookedForInTurn) {
            const auto found = index.find(id);
            if (found == index.end()) return std::nullopt;
            return found->second;
        }
        const auto at =
            std::find_if(entries.begin(), entries.end(),
                         [&](const MeetingList::Entry& meeting) { return meeting->id == id; });
        if (at == entries.end()) return std::nullopt;
        return static_cast<std::size_t>(at - entries.begin());
    };
    // Found before anything changes: the index reads the ids in the list.
    std::vector<std::optional<std::size_t>> places;
    places.reserve(named.size());
    for (const std::string& id : named) places.push_back(find(id));
    std::vector<std::pair<std::size_t, MeetingList::Entry>> added;
    std::vector<std::size_t> gone;
    for (std::size_t n = 0; n < named.size(); ++n) {
        const std::string& id = named[n];
        const std::optional<std::size_t> at = places[n];
        std::optional<Meeting> meeting = this->meeting(id);
        if (!at) {
            // Neither in the list nor in the store, such as a meeting added and deleted again
            // before the announcement: nothing to do.
            if (!meeting) continue;
            // A new meeting's place in the library is the store's to say.
            const std::optional<std::size_t> position = meetingPosition(id);
            // Entries already replaced are lost with the local list, which nobody else has seen.
            if (!position) return;
            added.emplace_back(*position, std::make_shared<const Meeting>(std::move(*meeting)));
        } else if (meeting) {
            // A new object rather than a write into the old one: others may hold the old entry,
            // and changedIDs takes an entry at the same address as unchanged. The length stays the
            // same, so the places found earlier remain right.
            entries[*at] = std::make_shared<const Meeting>(std::move(*meeting));
        } else {
            gone.push_back(*at);
        }
    }
    // Taken out together, before the new ones go in at the places the store
    // gives for the list as it ends up.
    if (!gone.empty()) {
        // Sorted for the single pass below, and without repeats, because an id named twice gives
        // the same index twice and the pass would stop matching at the second.
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        std::size_t out = 0;
        for (std::size_t at = 0, g = 0; at < entries.size(); ++at) {
            if (g < gone.size() && gone[g] == at) {
                ++g;
                continue;
            }
            // Closes the gaps in one pass. With index 1 gone from four entries, index 2 moves to 1
            // and index 3 to 2, and the resize cuts the list to three.
            if (out != at) entries[out] = std::move(entries[at]);
            ++out;
        }
        entries.resize(out);
    }
    // When the new entries cannot be placed the list is not kept, and the next reader gets a fresh
    // one.
    if (insertAtPositions(entries, std::move(added))) sharedMeetings_ = std::move(next);
}

void MeetingStore::announceMeetings(std::vector<std::string> meetingIDs) {
    announceNamed(Topic::meetings, announcedMeetings_, naming_, std::move(meetingIDs));
}

void MeetingStore::announceMeetingData(std::vector<std::string> meetingIDs) {
    announceNamed(Topic::meetingData, announcedMeetingData_, namingData_, std::move(meetingIDs));
}

// Serves both topics, each with its own names and flag, so announcing meeting data inside a
// meetings announcement does not disturb the names of the outer one.
void MeetingStore::announceNamed(Topic topic, std::optional<std::vector<std::string>>& announced,
                                 bool& naming, std::vector<std::string> meetingIDs) {
    assertMainThread();
    // A listener may write again while this runs: the inner announcement
    // names its own meetings, and this one's are back once it returns.
    struct Restore {
        std::optional<std::vector<std::string>>& slot;
        std::optional<std::vector<std::string>> previous;
        // The outermost announcement puts back the empty state it found, so names do not outlive
        // their emission. For a listener that announces b while a is announced, the names read b,
        // then a again, then none.
        ~Restore() { slot = std::move(previous); }
    } restore{announced, std::exchange(announced, std::move(meetingIDs))};
    naming = true;
    emit changed(topic);
    // Normally cleared already by the constructor's handler. If the emission never reached it, as
    // with blocked signals, a flag left set would make the next unnamed change look named.
    naming = false;
}

namespace {

// Over any two lists read as meetings.
template <class List>
std::optional<std::vector<std::string>> changedIDs(const List& before, const List& after) {
    // Gives the ids that were added, edited or removed, or no value when meetings in both lists
    // changed their order. From A B C to A D C with C edited, the result is D, C, B: additions and
    // edits in the new order, then removals. The views used as keys point into the two lists,
    // which must stay unchanged meanwhile.
    std::unordered_map<std::string_view, std::size_t> earlier;
    earlier.reserve(before.size());
    for (std::size_t at = 0; at < before.size(); ++at) earlier.emplace(before[at].id, at);
    std::vector<std::string> ids;
    std::unordered_set<std::string_view> kept;
    std::size_t lastKept = 0;
    bool anyKept = false;
    for (const Meeting& meeting : after) {
        const auto found = earlier.find(meeting.id);
        if (found == earlier.end()) {
            ids.push_back(meeting.id);
            continue;
        }
        // A repeat of an id already matched is skipped, so it is neither compared twice nor
        // mistaken for a move.
        if (!kept.insert(meeting.id).second) continue;
        // Ids alone cannot express a move, since the revision replaces a known meeting where it
        // stands. From A B C to A C B the old places run 0, 2, 1, and the step back from 2 to 1
        // ends the comparison.
        if (anyKept && found->second < lastKept) return std::nullopt;
        lastKept = found->second;
        anyKept = true;
        // A meeting both lists hold by pointer is the same.
        const Meeting& was = before[found->second];
        // The address check spares comparing the contents of entries that two lists share.
        if (&was != &meeting && !(was == meeting)) ids.push_back(meeting.id);
    }
    for (const Meeting& meeting : before) {
        if (!kept.contains(meeting.id)) ids.push_back(meeting.id);
    }
    return ids;
}

}  // namespace

std::optional<std::vector<std::string>> changedMeetingIDs(const std::vector<Meeting>& before,
                                                          const std::vector<Meeting>& after) {
    return changedIDs(before, after);
}

std::optional<std::vector<std::string>> changedMeetingIDs(const MeetingList& before,
                                                          const MeetingList& after) {
    return changedIDs(before, after);
}

}  // namespace OrvoUI::Model
