/*
 * Keeps a meeting library in memory: meetings in a vector in library order, with transcripts,
 * audio file ids, marks and speaker names in maps keyed by meeting id. Seeding methods fill it,
 * reads hand out copies, and the contract's writes check their target and failWrites first, then
 * change the data, then announce it. Changes to meetings are announced by id through
 * announceMeetings, the others through the changed signal. Lookups by id go through an index of
 * positions that is rebuilt on demand, so code that removes or reorders meetings must mark it
 * stale.
 */
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Model::ContractKit {

void FakeMeetingStore::addMeeting(Meeting meeting, std::vector<TranscriptLine> lines) {
    // Reads the id before the next line moves the meeting away. Adding an id a second time
    // replaces the lines for both entries.
    lines_[meeting.id] = std::move(lines);
    meetings_.push_back(std::move(meeting));
    appended();
    forgetSharedMeetings();
}

void FakeMeetingStore::recordMeeting(Meeting meeting) {
    // Copied first, because the meeting is moved into the vector before its id is needed for the
    // announcement.
    std::string id = meeting.id;
    lines_[id] = {};
    meetings_.push_back(std::move(meeting));
    appended();
    announceMeetings({std::move(id)});
}

void FakeMeetingStore::recordMeetings(std::vector<Meeting> meetings) {
    std::vector<std::string> ids;
    for (Meeting& meeting : meetings) {
        ids.push_back(meeting.id);
        lines_[meeting.id] = {};
        meetings_.push_back(std::move(meeting));
        appended();
    }
    // Announced once, after the whole batch is in, so a listener that looks up one id finds the
    // others as well.
    announceMeetings(std::move(ids));
}

void FakeMeetingStore::addActionItem(ActionItem item) {
    // Done is kept twice, in the item's status and in doneItems_. Seeding has to fill both, or
    // isDone and setDone would take a finished item for an open one.
    if (item.status == ActionStatus::done) doneItems_.insert(item.id);
    items_.push_back(std::move(item));
}

void FakeMeetingStore::addPerson(Person person) {
    people_.push_back(std::move(person));
}

void FakeMeetingStore::addAudio(const std::string& meetingID, std::vector<std::int64_t> fileIDs) {
    audio_[meetingID] = std::move(fileIDs);
}

void FakeMeetingStore::setTranscript(const std::string& meetingID,
                                     std::vector<TranscriptLine> lines) {
    // An unknown id is dropped, so no transcript appears without its meeting. Nothing is
    // announced.
    if (find(meetingID) != nullptr) lines_[meetingID] = std::move(lines);
}

// The pointer leads into meetings_ and is good until a meeting is added or removed, so don't keep
// it across such a change.
Meeting* FakeMeetingStore::find(const std::string& meetingID) {
    const std::optional<std::size_t> at = positionOf(meetingID);
    return at ? &meetings_[*at] : nullptr;
}

std::optional<std::size_t> FakeMeetingStore::positionOf(const std::string& meetingID) const {
    // A const lookup may rebuild the index here, which is why its fields are mutable and why even
    // reads belong on one thread.
    if (positionsStale_) {
        positions_.clear();
        // The first of a repeated id wins, as a walk from the front finds it.
        for (std::size_t at = 0; at < meetings_.size(); ++at)
            positions_.emplace(meetings_[at].id, at);
        positionsStale_ = false;
    }
    const auto found = positions_.find(meetingID);
    if (found == positions_.end()) return std::nullopt;
    return found->second;
}

void FakeMeetingStore::appended() {
    // Extends a current index in place instead of rebuilding it: the third meeting gets position
    // 2. A stale index is left alone, since the next lookup rebuilds it with the new meeting
    // included. emplace does not overwrite, so a repeated id keeps its first position, as in the
    // rebuild.
    if (!positionsStale_) positions_.emplace(meetings_.back().id, meetings_.size() - 1);
}

ActionItem* FakeMeetingStore::findItem(const std::string& itemID) {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const ActionItem& item) { return item.id == itemID; });
    return found == items_.end() ? nullptr : &*found;
}

std::optional<LibraryOpenFailure> FakeMeetingStore::lastFailure() const {
    assertMainThread();
    // The cause is told just while writes are failing, and stays empty even then if the test gave
    // none.
    return failWrites ? failureCause : std::nullopt;
}

std::vector<Meeting> FakeMeetingStore::meetings() const {
    assertMainThread();
    return meetings_;
}

std::vector<Person> FakeMeetingStore::people() const {
    assertMainThread();
    return people_;
}

std::vector<PersonSummary> FakeMeetingStore::directory() const {
    assertMainThread();
    return {};
}

std::vector<ActionItem> FakeMeetingStore::actionItems() const {
    assertMainThread();
    return items_;
}

std::vector<GlossaryTerm> FakeMeetingStore::glossary() const {
    assertMainThread();
    return {};
}

std::vector<SummaryTemplate> FakeMeetingStore::templates() const {
    assertMainThread();
    return {};
}

Person FakeMeetingStore::person(const std::string& id) const {
    assertMainThread();
    for (const auto& person : people_) {
        if (person.id == id) return person;
    }
    // An unknown id still yields a person, made from the id itself, so callers need no missing
    // case.
    return Person{id, id, {}, {}, 1};
}

std::optional<Meeting> FakeMeetingStore::meeting(const std::string& id) const {
    assertMainThread();
    const std::optional<std::size_t> at = positionOf(id);
    if (!at) return std::nullopt;
    return meetings_[*at];
}

std::optional<std::size_t> FakeMeetingStore::meetingPosition(const std::string& meetingID) const {
    assertMainThread();
    return positionOf(meetingID);
}

std::vector<TranscriptLine> FakeMeetingStore::transcript(const std::string& meetingID) const {
    assertMainThread();
    auto found = lines_.find(meetingID);
    return found == lines_.end() ? std::vector<TranscriptLine>{} : found->second;
}

std::vector<SummarySection> FakeMeetingStore::summary(const std::string&) const {
    assertMainThread();
    return {};
}

std::vector<SearchResultGroup> FakeMeetingStore::search(const std::string& query) const {
    assertMainThread();
    SearchResultGroup group;
    group.title = "Meetings";
    for (const auto& meeting : meetings_) {
        // An empty query has to be ruled out because find would match it in every title. The match
        // is case-sensitive: "plan" does not find "Planning".
        if (!query.empty() && meeting.title.find(query) != std::string::npos) {
            SearchHit hit;
            hit.hit = meeting.title;
            hit.meetingID = meeting.id;
            group.hits.push_back(std::move(hit));
        }
    }
    // No hits means no group at all, rather than a "Meetings" group with a count of "0".
    if (group.hits.empty()) return {};
    group.count = std::to_string(group.hits.size());
    return {group};
}

bool FakeMeetingStore::isDone(const ActionItem& item) const {
    assertMainThread();
    auto known = std::find_if(items_.begin(), items_.end(),
                              [&](const ActionItem& stored) { return stored.id == item.id; });
    // For a stored item the store's own record decides, since the caller's copy may be older than
    // the last setDone. An item the store doesn't hold can be judged just by its own status.
    if (known == items_.end()) return item.status == ActionStatus::done;
    return doneItems_.count(item.id) > 0;
}

void FakeMeetingStore::setDone(const std::string& itemID, bool done) {
    assertMainThread();
    // Logged before the checks, so calls that are refused or change nothing show up too.
    setDoneCalls.emplace_back(itemID, done);
    ActionItem* item = findItem(itemID);
    if (item == nullptr || failWrites || (doneItems_.count(itemID) > 0) == done) return;
    if (done) {
        doneItems_.insert(itemID);
        item->status = ActionStatus::done;
    } else {
        doneItems_.erase(itemID);
        item->status = ActionStatus::todo;
    }
    emit changed(Topic::actionItems);
}

void FakeMeetingStore::confirmSuggestion(const std::string& itemID) {
    assertMainThread();
    ActionItem* item = findItem(itemID);
    // Once confirmed, an item is an ordinary one, so confirming it again or rejecting it later
    // does nothing.
    if (item == nullptr || failWrites || !item->aiSuggested) return;
    item->aiSuggested = false;
    emit changed(Topic::actionItems);
}

void FakeMeetingStore::rejectSuggestion(const std::string& itemID) {
    assertMainThread();
    ActionItem* item = findItem(itemID);
    if (item == nullptr || failWrites || !item->aiSuggested) return;
    // The distance from the start of the array turns the pointer into an index: the third item
    // gives 2. The erase leaves item pointing at something else, so it must not be used after
    // this.
    items_.erase(items_.begin() + (item - items_.data()));
    emit changed(Topic::actionItems);
}

bool FakeMeetingStore::isPendingSuggestion(const ActionItem& item) const {
    assertMainThread();
    for (const auto& stored : items_) {
        if (stored.id == item.id) return stored.aiSuggested;
    }
    return false;
}

std::set<std::string> FakeMeetingStore::marks(LineMark mark, const std::string& meetingID) const {
    assertMainThread();
    auto found = marks_.find({meetingID, mark});
    return found == marks_.end() ? std::set<std::string>{} : found->second;
}

void FakeMeetingStore::toggleMark(LineMark mark, const std::string& meetingID,
                                  const std::string& lineID) {
    assertMainThread();
    const auto lines = transcript(meetingID);
    const bool known = std::any_of(lines.begin(), lines.end(),
                                   [&](const TranscriptLine& line) { return line.id == lineID; });
    // A mark needs a line that is in the transcript now, so an unknown meeting, whose transcript
    // reads as empty, is refused here too.
    if (!known || failWrites) return;
    auto& set = marks_[{meetingID, mark}];
    if (!set.erase(lineID)) set.insert(lineID);
    emit changed(Topic::meetingData);
}

bool FakeMeetingStore::hasAudio(const std::string& meetingID) const {
    assertMainThread();
    auto found = audio_.find(meetingID);
    // An entry with an empty list counts as no audio.
    return found != audio_.end() && !found->second.empty();
}

std::optional<AudioDeletion> FakeMeetingStore::deleteAudio(const std::string& meetingID) {
    assertMainThread();
    if (!hasAudio(meetingID) || failWrites) return std::nullopt;
    // The file ids move into the returned deletion, which is then the one place that holds them;
    // undoDeleteAudio puts them back from there. The hasAudio check above ensures that the
    // subscript finds an entry and doesn't create one.
    AudioDeletion deletion{meetingID, std::move(audio_[meetingID]), 0};
    audio_.erase(meetingID);
    emit changed(Topic::meetingData);
    return deletion;
}

void FakeMeetingStore::undoDeleteAudio(const AudioDeletion& deletion) {
    assertMainThread();
    // Audio can't come back for a meeting deleted in the meantime, and a deletion without file ids
    // has nothing to restore.
    if (find(deletion.meetingID) == nullptr || deletion.fileIDs.empty() || failWrites) return;
    audio_[deletion.meetingID] = deletion.fileIDs;
    emit changed(Topic::meetingData);
}

void FakeMeetingStore::renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                                     const std::optional<std::string>& name) {
    assertMainThread();
    if (find(meetingID) == nullptr || speakerID == "me" || failWrites) return;
    const std::string trimmed(platform::text::trimmedWhiteSpace(name.value_or("")));
    const auto key = std::make_pair(meetingID, speakerID);
    auto found = speakerNames_.find(key);
    // No stored name reads as empty, so clearing the name of an unnamed speaker equals the current
    // state and ends below without a signal.
    const std::string current = found == speakerNames_.end() ? std::string() : found->second;
    if (current == trimmed) return;
    if (trimmed.empty()) {
        speakerNames_.erase(key);
    } else {
        speakerNames_[key] = trimmed;
    }
    emit changed(Topic::meetingData);
}

std::vector<SummaryVersion> FakeMeetingStore::summaryVersions(const std::string&) const {
    assertMainThread();
    return {};
}

void FakeMeetingStore::setStarred(const std::string& meetingID, bool starred) {
    assertMainThread();
    Meeting* meeting = find(meetingID);
    if (meeting == nullptr || failWrites) return;
    setIfChanged(meeting->starred, starred, [&] { announceMeetings({meetingID}); });
}

void FakeMeetingStore::deleteMeeting(const std::string& meetingID) {
    assertMainThread();
    if (find(meetingID) == nullptr || failWrites) return;
    const std::string id = meetingID;  // may live in the record about to go
    std::erase_if(meetings_, [&](const Meeting& m) { return m.id == id; });
    // Every meeting behind the removed one has moved forward: with a, b and c, deleting a puts b
    // at 0 while the index still says 1. This must come before the announcement, as listeners may
    // look up meetings at once.
    positionsStale_ = true;
    lines_.erase(id);
    audio_.erase(id);
    announceMeetings({id});
}

QCoro::Task<void> FakeMeetingStore::regenerateSummary(std::string meetingID) {
    assertMainThread();
    regenerated.push_back(meetingID);
    co_return;
}

}  // namespace OrvoUI::Model::ContractKit
