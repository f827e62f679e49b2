// Library operations of the observable store: action items, marks, audio
// with its waveform, and the meeting edits, each one store call followed by
// a fixed refresh of what it changed.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoStore/AudioAvailability.h"

#include "Text/Text.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace OrvoStore::UI {

using OrvoUI::Model::AudioDeletion;
using OrvoUI::Model::LineMark;

bool PersistentMeetingStore::isDone(const OrvoUI::Model::ActionItem& item) const {
    return status(item) == ActionStatus::done;
}

// The listed item wins over the one passed in, which may be a copy from before the last change. An
// item that is not listed answers with its own status.
ActionStatus PersistentMeetingStore::status(const OrvoUI::Model::ActionItem& item) const {
    const auto* listed = listedAction(item.id);
    return listed ? listed->status : item.status;
}

bool PersistentMeetingStore::isPendingSuggestion(const OrvoUI::Model::ActionItem& item) const {
    return pendingSuggestions_.contains(item.id);
}

// The item is read again only if the store took the change; after a failure the list keeps showing
// what it showed. The three methods below follow the same rule.
void PersistentMeetingStore::setDone(const std::string& itemID, bool done) {
    executor_.assertMainThread();
    if (load([&] { store_->setDone(itemID, done); })) reloadAction(itemID);
}

void PersistentMeetingStore::setStatus(const std::string& itemID, ActionStatus status) {
    executor_.assertMainThread();
    if (load([&] { store_->setStatus(itemID, status); })) reloadAction(itemID);
}

void PersistentMeetingStore::confirmSuggestion(const std::string& itemID) {
    executor_.assertMainThread();
    if (load([&] { store_->setSuggestion(itemID, SuggestionState::confirmed); }))
        reloadAction(itemID);
}

void PersistentMeetingStore::rejectSuggestion(const std::string& itemID) {
    executor_.assertMainThread();
    if (load([&] { store_->setSuggestion(itemID, SuggestionState::rejected); }))
        reloadAction(itemID);
}

// A failed read gives the same empty set as a meeting without marks.
std::set<std::string> PersistentMeetingStore::marks(LineMark mark,
                                                    const std::string& meetingID) const {
    executor_.assertMainThread();
    return load([&] { return store_->marks(mark, meetingID); }).value_or(std::set<std::string>{});
}

void PersistentMeetingStore::toggleMark(LineMark mark, const std::string& meetingID,
                                        const std::string& lineID) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    if (load([&] { return store_->toggleMark(mark, meetingID, lineID); })) bumpRevision();
}

bool PersistentMeetingStore::hasAudio(const std::string& meetingID) const {
    executor_.assertMainThread();
    return load([&] { return store_->hasAudio(meetingID); }).value_or(false);
}

// Joins the library's rows with what the disk says now. A file that cannot be found stays in the
// list, marked as not available, so callers must look at its flags before opening it.
std::vector<OrvoUI::Model::AudioFileInfo> PersistentMeetingStore::audioFiles(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    std::vector<OrvoUI::Model::AudioFileInfo> out;
    const auto rows = load([&] { return store_->audioFiles(meetingID, false); });
    if (!rows) return out;
    for (const auto& row : *rows) {
        const auto url = store_->audioRoot() / row.relativePath;
        std::error_code error;
        // The overload with an error code does not throw, so one missing file does not end the
        // listing. Its row then shows the size the library last stored.
        const auto size = std::filesystem::file_size(url, error);
        const AudioAvailability reach = audioAvailability(store_->audioRoot(), url);
        out.push_back({url.filename().string(), row.track,
                       size == static_cast<std::uintmax_t>(-1) || error
                           ? row.byteSize
                           : static_cast<std::int64_t>(size),
                       row.durationSeconds, url, reach == AudioAvailability::onDisk,
                       reach == AudioAvailability::unreachable});
    }
    // Kept so that drivesChanged can later tell whether this answer still holds.
    noteAudioReach(meetingID, out);
    return out;
}

// Keeps audioReach_ in the order asked, oldest first, with one entry per meeting.
void PersistentMeetingStore::noteAudioReach(
    const std::string& meetingID, const std::vector<OrvoUI::Model::AudioFileInfo>& files) const {
    AudioReach reach;
    for (const auto& file : files) reach.emplace_back(file.isAvailable, file.isUnreachable);
    // Dropping the old entry before appending moves a meeting asked about again to the newest end.
    std::erase_if(audioReach_, [&](const auto& noted) { return noted.first == meetingID; });
    // A meeting without files has nothing a drive could bring back.
    if (reach.empty()) return;
    audioReach_.emplace_back(meetingID, std::move(reach));
    // One entry at most was added, so removing the oldest one is enough to keep the limit.
    if (audioReach_.size() > audioReachKept) audioReach_.erase(audioReach_.begin());
}

void PersistentMeetingStore::drivesChanged() {
    executor_.assertMainThread();
    std::vector<std::string> moved;
    // Looked at again in the order they were asked about, so that the
    // newest stays newest.
    const auto noted = audioReach_;
    // The loop walks a copy because audioFiles, through noteAudioReach, erases from and appends to
    // audioReach_ while it runs.
    for (const auto& [meetingID, before] : noted) {
        AudioReach now;
        for (const auto& file : audioFiles(meetingID))
            now.emplace_back(file.isAvailable, file.isUnreachable);
        // An empty answer is a failed read or a meeting whose files are gone, not a drive that
        // came or went. After a failed read the noted entry stays for the next comparison.
        if (now.empty() || now == before) continue;
        // A meeting noted as missing its waveform would otherwise not be tried again now that its
        // files may be back.
        forgetWaveform(meetingID);
        moved.push_back(meetingID);
    }
    if (!moved.empty()) bumpRevision(std::move(moved));
}

std::optional<AudioDeletion> PersistentMeetingStore::deleteAudio(const std::string& meetingID) {
    executor_.assertMainThread();
    if (!knowsMeeting(meetingID)) return std::nullopt;
    const auto own = ownWrites();
    auto deletion = load([&] { return store_->deleteAudio(meetingID); });
    forgetWaveform(meetingID);
    // Nothing to delete, or nothing deleted: nothing changed to announce.
    if (!deletion || deletion->fileIDs.empty()) return std::nullopt;
    bumpRevision();
    return deletion;
}

// The waveform is forgotten even if the undo fails, which costs no more than looking it up again;
// only an undo that brought files back is announced.
void PersistentMeetingStore::undoDeleteAudio(const AudioDeletion& deletion) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    const bool undone = load([&] { store_->undoDeleteAudio(deletion); }).has_value();
    forgetWaveform(deletion.meetingID);
    if (undone && !deletion.fileIDs.empty()) bumpRevision();
}

// Both go together: a remembered waveform would outlast the audio it was made from, and a
// "missing" entry would stop waveform() from looking again.
void PersistentMeetingStore::forgetWaveform(const std::string& meetingID) {
    waveformMemo_.erase(meetingID);
    waveformMissing_.erase(meetingID);
}

// Answers at once from memory or the library, and otherwise starts computeWaveform and returns
// nothing. The revision bumped when that task ends is the caller's cue to ask again.
std::optional<OrvoUI::Model::MeetingWaveform> PersistentMeetingStore::waveform(
    const std::string& meetingID) {
    executor_.assertMainThread();
    if (const auto memo = waveformMemo_.find(meetingID); memo != waveformMemo_.end())
        return memo->second;
    // Without this test, each call made while the task runs, or after it failed, would start
    // another.
    if (waveformMissing_.contains(meetingID) || waveformTasks_.contains(meetingID))
        return std::nullopt;
    // Two levels of optional: the outer is empty when the read failed, the inner when no waveform
    // is stored. Either way the audio is tried next.
    if (auto cached = load([&] { return store_->cachedWaveform(meetingID, waveformBins); });
        cached && *cached) {
        waveformMemo_.insert_or_assign(meetingID, **cached);
        return *cached;
    }
    const auto files = audioFiles(meetingID);
    // Also true for a meeting without any files.
    if (std::none_of(files.begin(), files.end(), [](const auto& f) { return f.isAvailable; })) {
        waveformMissing_.insert(meetingID);
        return std::nullopt;
    }
    // Entered before the task starts, since the task itself takes it out at its end.
    waveformTasks_.insert(meetingID);
    OrvoRuntime::spawn(computeWaveform(meetingID), "waveform");
    return std::nullopt;
}

// Announces only if the meeting was noted as missing, so calling it for any other does nothing.
void PersistentMeetingStore::retryWaveform(const std::string& meetingID) {
    executor_.assertMainThread();
    if (waveformMissing_.erase(meetingID) > 0) bumpRevision({meetingID});
}

// Every value of this coroutine is a named, non-const local (see refresh).
QCoro::Task<void> PersistentMeetingStore::computeWaveform(std::string meetingID) {
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<OrvoStore> store = store_;
    // Captures the shared store and not this object, which may be destroyed while the work runs in
    // the background.
    auto work = [store, meetingID]() -> std::optional<OrvoUI::Model::MeetingWaveform> {
        try {
            return store->waveform(meetingID, waveformBins);
        } catch (const std::exception& error) {
            logFailure(*store, error);
            // A failure ends up as an empty result, which is noted below as missing.
            return std::nullopt;
        }
    };
    auto background = executor_.runInBackground(std::move(work));
    std::optional<OrvoUI::Model::MeetingWaveform> computed = co_await background;
    // No member may be touched between the wait and this test: the object may have gone in the
    // meantime.
    const auto living = alive.lock();
    if (!living || !*living) co_return;
    waveformTasks_.erase(meetingID);
    if (computed)
        waveformMemo_.insert_or_assign(meetingID, std::move(*computed));
    else
        waveformMissing_.insert(meetingID);
    bumpRevision();
}

// Line breaks and outer spaces do not reach the library, and a title with nothing left is ignored,
// so the meeting keeps its old one.
void PersistentMeetingStore::setTitle(const std::string& meetingID, const std::string& title) {
    executor_.assertMainThread();
    const std::string trimmed = platform::text::singleLine(title);
    if (trimmed.empty()) return;
    const auto own = ownWrites();
    // Noted as shown only if both the write and the patch worked; otherwise the echo of the write
    // is left to read the meeting again.
    if (load([&] { store_->setTitle(meetingID, trimmed); }) && patchMeetings({meetingID}))
        noteShown(own, {.meetings = {meetingID}});
}

void PersistentMeetingStore::setTemplate(const std::string& meetingID,
                                         const std::string& templateName) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    if (load([&] { store_->setTemplate(meetingID, templateName); }) && patchMeetings({meetingID}))
        noteShown(own, {.meetings = {meetingID}});
}

void PersistentMeetingStore::moveMeeting(const std::string& meetingID,
                                         const std::optional<std::string>& folderID) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    if (load([&] { store_->moveMeeting(meetingID, folderID); }) && patchMeetings({meetingID}))
        noteShown(own, {.meetings = {meetingID}});
}

// Works in three steps whose order matters: collect what can only be read while the rows exist,
// delete, then take the meeting out of each list shown.
void PersistentMeetingStore::deleteMeeting(const std::string& meetingID) {
    executor_.assertMainThread();
    if (!knowsMeeting(meetingID)) return;
    const auto own = ownWrites();
    // Its participants' meeting counts change.
    std::vector<std::string> attended;
    if (const auto record = meetingRecords_.find(meetingID); record != meetingRecords_.end())
        attended = record->second.participantIDs;
    // Its action items as stored, read before they go so that the list's
    // are found by their positions; without them the list is searched.
    std::optional<std::vector<std::string>> itemIDs;
    if (actionCounts_.contains(meetingID)) {
        try {
            std::vector<std::string> ids;
            for (const auto& placed :
                 store_->placedActionItems(std::vector<std::string>{meetingID}))
                ids.push_back(placed.item.id);
            // Set only after the whole read, so one that throws halfway leaves no partial list
            // that could pass for the full one.
            itemIDs = std::move(ids);
        } catch (const std::exception&) {
            // Only a shortcut: the deletion below reports what fails.
        }
    }
    // On failure nothing shown has been changed yet, so the lists still match the library.
    if (!load([&] { store_->deleteMeeting(meetingID); })) return;
    // What went with the meeting's rows: its place in the list, the people's
    // meeting counts, the action items and knowledge notes it held (dropped
    // from the lists as shown, which is all a read of them would change),
    // and whatever was read of it.
    ShownWrite shown{.actionsOf = {meetingID}, .knowledge = true};
    if (patchMeetings({meetingID})) shown.meetings = {meetingID};
    // The ids are moved away only after patchPeople has used them.
    if (patchPeople(attended)) shown.people = std::move(attended);
    if (dropActionsOf(meetingID, itemIDs)) emit changed(Topic::actionItems);
    if (std::erase_if(knowledge_, [&](const OrvoUI::Model::KnowledgeNote& note) {
            return note.meetingID == meetingID;
        }) > 0)
        emit changed(Topic::knowledge);
    forgetWaveform(meetingID);
    // Its echo then reads none of it again.
    noteShown(own, std::move(shown));
    // Only the deleted meeting's data went: a listener following named
    // meetings (the AI flags) need not read the whole library again.
    bumpRevision({meetingID});
}

// Shortens a path inside the home folder for display: with HOME "/home/anna", a root of
// "/home/anna/Orvo/" becomes "~/Orvo", while "/srv/Orvo" is returned whole.
std::optional<std::string> PersistentMeetingStore::storageLocation() const {
    std::string root = store_->root().string();
    // The size test keeps a root of "/" from becoming empty.
    if (root.size() > 1 && root.ends_with('/')) root.pop_back();
    const char* home = std::getenv("HOME");
    if (!home || !*home) return root;
    // Component by component: "/home/anna2" is not inside "/home/anna".
    const std::filesystem::path homePath(home);
    const std::filesystem::path rootPath(root);
    auto r = rootPath.begin();
    for (auto h = homePath.begin(); h != homePath.end(); ++h, ++r) {
        if (h->empty()) continue;  // a trailing "/" of the home path
        if (r == rootPath.end() || *r != *h) return root;
    }
    std::filesystem::path rest;
    for (; r != rootPath.end(); ++r) rest /= *r;
    return "~/" + rest.string();
}

}  // namespace OrvoStore::UI
