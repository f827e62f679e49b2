// The sample store's speaker edits with undo, same-voice hints, meeting edits
// and workspace folders.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include "Text/Text.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Model {

// Speakers

const std::vector<SpeakerHint>& SampleMeetingStore::sampleSpeakerHints() const {
    assertMainThread();
    return sampleSpeakerHints_;
}

void SampleMeetingStore::setSampleSpeakerHints(std::vector<SpeakerHint> hints) {
    assertMainThread();
    setIfChanged(sampleSpeakerHints_, std::move(hints),
                 [this] { emit changed(Topic::meetingData); });
}

// Takes the whole map instead of one name, so a rename, a merge and an undo all go through the
// same comparison with what is stored.
bool SampleMeetingStore::setSpeakerNames(std::map<std::string, std::string> names) {
    return setIfChanged(speakerNames_, std::move(names), [this] { emit changed(Topic::people); });
}

// Inserting into or erasing from the set reports whether membership changed, so marking a marked
// meeting, or clearing an unmarked one, gives false.
bool SampleMeetingStore::markSpeakersChanged(const std::string& meetingID, bool changed) {
    return changed ? speakersChanged_.insert(meetingID).second
                   : speakersChanged_.erase(meetingID) > 0;
}

void SampleMeetingStore::renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                                       const std::optional<std::string>& name) {
    assertMainThread();
    if (speakerID == SpeakerKeys::me || !knowsMeeting(meetingID)) return;
    // A missing name and one of only white space both end up empty here, and an empty name removes
    // the stored entry instead of being stored.
    const std::string trimmed(platform::text::trimmedWhiteSpace(name.value_or("")));
    // Worked on as a copy so setSpeakerNames can compare before and after; a name that trims to
    // the stored one then announces neither topic.
    std::map<std::string, std::string> names = speakerNames_;
    if (trimmed.empty()) {
        names.erase(speakerID);
    } else {
        names[speakerID] = trimmed;
    }
    // The name shows in every meeting's lines as well as in the people list.
    if (setSpeakerNames(std::move(names))) emit changed(Topic::meetingData);
}

std::vector<SpeakerHint> SampleMeetingStore::speakerHints(const std::string& meetingID) const {
    assertMainThread();
    // Worked out from the transcript on each call: a hint is offered only when both of its keys
    // are among the meeting's speakers.
    std::set<std::string> speaking;
    for (const TranscriptLine& line : transcript(meetingID)) speaking.insert(line.speakerID);
    std::vector<SpeakerHint> hints;
    for (const SpeakerHint& hint : sampleSpeakerHints_) {
        if (speaking.contains(hint.keepKey) && speaking.contains(hint.dropKey))
            hints.push_back(hint);
    }
    return hints;
}

void SampleMeetingStore::declineSpeakerHint(const std::string&, const SpeakerHint& hint) {
    assertMainThread();
    // Taken before the erase, because the hint passed in may be an element of this very list,
    // which sampleSpeakerHints() hands out by reference.
    const std::string declined = hint.id();
    if (std::erase_if(sampleSpeakerHints_,
                      [&](const SpeakerHint& offered) { return offered.id() == declined; }) > 0)
        emit changed(Topic::meetingData);
}

SpeakerEdit SampleMeetingStore::edit(const std::string& editedMeeting,
                                     const std::vector<std::string>& lineIDs, const std::string& to,
                                     const std::optional<std::string>& carriedName) {
    // The id is read after the announcements, which can take away whatever
    // held the caller's string (a transcript row's callback, say).
    const std::string meetingID = editedMeeting;
    // Ids only grow, so the ordered map holds the records in the order the edits were made.
    // undoSpeakerEdit relies on this when it drops everything from one record to the end.
    const std::int64_t id = nextSpeakerEdit_++;
    const auto entry = lineSpeakers_.find(meetingID);
    // Must come before the writes below. An empty optional stands for a meeting without an entry
    // in lineSpeakers_, and the undo then erases the entry instead of storing an empty map. The
    // names are saved whole because they belong to the library, not to one meeting.
    speakerUndo_[id] = SpeakerUndo{
        meetingID,
        entry == lineSpeakers_.end() ? std::nullopt : std::optional<LineSpeakers>(entry->second),
        speakerNames_, speakersChanged_.contains(meetingID)};

    LineSpeakers& moved = lineSpeakers_[meetingID];
    for (const std::string& lineID : lineIDs) moved[lineID] = to;
    // This is the last use of `to`, which is the caller's string; setSpeakerNames may announce
    // `people` right after it.
    if (carriedName) {
        std::map<std::string, std::string> names = speakerNames_;
        names[to] = *carriedName;
        setSpeakerNames(std::move(names));
    }
    markSpeakersChanged(meetingID, true);
    // Every line given is on another speaker now, so the meeting's data
    // changed; once for the whole edit.
    emit changed(Topic::meetingData);
    // The list of lines is a local of mergeSpeaker or reassignLines, so its size can still be read
    // after the announcements.
    return SpeakerEdit{meetingID, id, static_cast<std::int64_t>(lineIDs.size())};
}

std::optional<SpeakerEdit> SampleMeetingStore::mergeSpeaker(const std::string& meetingID,
                                                            const std::string& speakerID,
                                                            const std::string& into) {
    assertMainThread();
    // These refusals come before edit is called, so a merge that moves nothing takes no edit
    // number and leaves no undo record.
    if (speakerID == into || !SpeakerKeys::canReceive(into)) return std::nullopt;
    std::vector<std::string> lineIDs;
    for (const TranscriptLine& line : transcript(meetingID)) {
        if (line.speakerID == speakerID) lineIDs.push_back(line.id);
    }
    if (lineIDs.empty()) return std::nullopt;

    const auto& demo = SampleData::peopleByID();
    // A target that already has a name, given or from the demo people, keeps it. Otherwise it
    // takes over the source's name: merging a speaker renamed "Host" into an unnamed key stores
    // "Host" under that key.
    const bool targetNamed = speakerNames_.contains(into) || demo.contains(into);
    std::optional<std::string> sourceName;
    // A given name wins over the demo person's. With neither, sourceName stays empty and the edit
    // carries no name.
    if (const auto named = speakerNames_.find(speakerID); named != speakerNames_.end()) {
        sourceName = named->second;
    } else if (const auto person = demo.find(speakerID); person != demo.end()) {
        sourceName = person->second.name;
    }
    return edit(meetingID, lineIDs, into, targetNamed ? std::nullopt : sourceName);
}

std::optional<SpeakerEdit> SampleMeetingStore::reassignLines(
    const std::string& meetingID, const std::vector<std::string>& lineIDs, const std::string& to) {
    assertMainThread();
    if (!SpeakerKeys::canReceive(to)) return std::nullopt;
    const std::set<std::string> wanted(lineIDs.begin(), lineIDs.end());
    std::vector<std::string> moving;
    for (const TranscriptLine& line : transcript(meetingID)) {
        if (wanted.contains(line.id) && line.speakerID != to) moving.push_back(line.id);
    }
    if (moving.empty()) return std::nullopt;
    // No name is carried over, as the lines may come from several speakers.
    return edit(meetingID, moving, to, std::nullopt);
}

void SampleMeetingStore::undoSpeakerEdit(const SpeakerEdit& undone) {
    assertMainThread();
    // Copied: the names' announcement can take the caller's record away
    // before the mark is read.
    const SpeakerEdit edit = undone;
    const auto found = speakerUndo_.find(edit.id);
    // An edit already undone has no record left, and a record of another meeting is not used; both
    // leave the state as it is.
    if (found == speakerUndo_.end() || found->second.meetingID != edit.meetingID) return;
    // Moved out first, because the erase below destroys the record. With records 1, 2 and 3,
    // undoing 2 erases 2 and 3 and leaves 1 ready to be undone.
    SpeakerUndo undo = std::move(found->second);
    // A later record holds state that includes this edit, so undoing it
    // would bring this edit back.
    speakerUndo_.erase(found, speakerUndo_.end());

    const auto entry = lineSpeakers_.find(edit.meetingID);
    // An optional, like the saved state, so that "no entry" on both sides counts as unchanged.
    const std::optional<LineSpeakers> current =
        entry == lineSpeakers_.end() ? std::nullopt : std::optional<LineSpeakers>(entry->second);
    // Compared before the saved lines are moved from.
    const bool linesChanged = current != undo.lineSpeakers;
    if (linesChanged) {
        if (undo.lineSpeakers) {
            lineSpeakers_[edit.meetingID] = std::move(*undo.lineSpeakers);
        } else {
            lineSpeakers_.erase(edit.meetingID);
        }
    }
    // The lines are already restored when this announces `people`. Both results are kept in
    // variables because calling the functions inside the `||` below would skip the mark whenever
    // the names had changed.
    const bool namesChanged = setSpeakerNames(std::move(undo.speakerNames));
    const bool markChanged = markSpeakersChanged(edit.meetingID, undo.changed);
    if (linesChanged || namesChanged || markChanged) emit changed(Topic::meetingData);
}

bool SampleMeetingStore::speakersChangedSinceSummary(const std::string& meetingID) const {
    assertMainThread();
    // The summary is empty for a meeting the store doesn't know, so a mark left behind by a
    // deleted meeting gives false.
    return speakersChanged_.contains(meetingID) && !summary(meetingID).empty();
}

// Meetings

void SampleMeetingStore::setStarred(const std::string& meetingID, bool starred) {
    assertMainThread();
    if (Meeting* meeting = findMeeting(meetingID))
        setIfChanged(meeting->starred, starred, [&] { announceMeetings({meetingID}); });
}

void SampleMeetingStore::setTitle(const std::string& meetingID, const std::string& title) {
    assertMainThread();
    // A blank title is refused and the old one stays. The trimmed form is what gets compared, so
    // spaces added around the current title announce nothing.
    const std::string trimmed(platform::text::trimmedWhiteSpace(title));
    if (trimmed.empty()) return;
    if (Meeting* meeting = findMeeting(meetingID))
        setIfChanged(meeting->title, trimmed, [&] { announceMeetings({meetingID}); });
}

void SampleMeetingStore::deleteMeeting(const std::string& meetingID) {
    assertMainThread();
    // The id may live in the record about to go.
    std::string id = meetingID;
    // Compares with the copy, since erasing shifts the elements while it runs and would change an
    // id that refers into the list.
    if (std::erase_if(meetings_, [&](const Meeting& m) { return m.id == id; }) > 0)
        announceMeetings({std::move(id)});
}

// Folders

std::vector<MeetingFolder> SampleMeetingStore::folders() const {
    assertMainThread();
    return folders_;
}

std::optional<MeetingFolder> SampleMeetingStore::createFolder(const std::string& name) {
    assertMainThread();
    const std::optional<std::string> normalized = FolderName::normalized(name);
    if (!normalized) return std::nullopt;
    const auto taken = [&](const std::string& id) {
        return std::any_of(folders_.begin(), folders_.end(),
                           [&](const MeetingFolder& folder) { return folder.id == id; });
    };
    // Skips ids already in the list: if f-new-1 is taken, the folder gets f-new-2 and the counter
    // ends at 3. The counter never goes back, so deleting a folder doesn't free its id for a later
    // one.
    std::string id = "f-new-" + std::to_string(nextFolderNumber_);
    while (taken(id)) id = "f-new-" + std::to_string(++nextFolderNumber_);
    ++nextFolderNumber_;

    // One past the highest position puts the folder last: positions 0, 1 and 4 give 5, and an
    // empty list gives 0.
    std::int64_t position = 0;
    for (const MeetingFolder& folder : folders_) position = std::max(position, folder.position + 1);
    MeetingFolder folder{id, *normalized, std::nullopt, std::nullopt, position};
    folders_.push_back(folder);
    emit changed(Topic::folders);
    // The local copy is returned, so an observer that changes the list during the announcement
    // doesn't affect the result.
    return folder;
}

void SampleMeetingStore::renameFolder(const std::string& folderID, const std::string& name) {
    assertMainThread();
    const std::optional<std::string> normalized = FolderName::normalized(name);
    if (!normalized) return;
    const auto found = std::find_if(folders_.begin(), folders_.end(),
                                    [&](const MeetingFolder& f) { return f.id == folderID; });
    if (found != folders_.end())
        setIfChanged(found->name, *normalized, [this] { emit changed(Topic::folders); });
}

void SampleMeetingStore::deleteFolder(const std::string& folderID) {
    assertMainThread();
    if (std::erase_if(folders_, [&](const MeetingFolder& f) { return f.id == folderID; }) > 0)
        emit changed(Topic::folders);
    // Runs even when no folder had the id. The ids are collected so that one announcement follows
    // after all of these meetings have been unfiled.
    std::vector<std::string> unfiled;
    for (Meeting& meeting : meetings_) {
        if (meeting.folderID == folderID) {
            meeting.folderID.reset();
            unfiled.push_back(meeting.id);
        }
    }
    if (!unfiled.empty()) announceMeetings(std::move(unfiled));
    // Otherwise the next new meeting would be given a folder that is gone.
    if (newMeetingFolderID_ == folderID) newMeetingFolderID_.reset();
}

void SampleMeetingStore::reorderFolders(const std::vector<std::string>& folderIDs) {
    assertMainThread();
    std::map<std::string, std::size_t> rank;
    // The first place counts when an id is listed twice, because try_emplace leaves an existing
    // entry alone.
    for (std::size_t i = 0; i < folderIDs.size(); ++i) rank.try_emplace(folderIDs[i], i);
    std::vector<std::pair<std::size_t, MeetingFolder>> ranked;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const auto listed = rank.find(folders_[i].id);
        // Folders missing from the list go after the listed ones in their present order. With
        // folders A, B, C and the list C, A, the ranks are C 0, A 1 and B 1 + 2 = 3, giving C, A,
        // B.
        ranked.emplace_back(listed == rank.end() ? i + folderIDs.size() : listed->second,
                            folders_[i]);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MeetingFolder> ordered;
    for (auto& [place, folder] : ranked) {
        // Positions are renumbered from 0 before the comparison, so closing a gap left by a
        // deleted folder counts as a change even when the order is the same.
        folder.position = static_cast<std::int64_t>(ordered.size());
        ordered.push_back(std::move(folder));
    }
    setIfChanged(folders_, std::move(ordered), [this] { emit changed(Topic::folders); });
}

void SampleMeetingStore::moveMeeting(const std::string& meetingID,
                                     const std::optional<std::string>& folderID) {
    assertMainThread();
    Meeting* meeting = findMeeting(meetingID);
    if (meeting == nullptr) return;
    // Only a given id has to name a folder; an empty one takes the meeting out of its folder.
    if (folderID && std::none_of(folders_.begin(), folders_.end(),
                                 [&](const MeetingFolder& f) { return f.id == *folderID; }))
        return;
    setIfChanged(meeting->folderID, folderID, [&] { announceMeetings({meetingID}); });
}

std::optional<std::string> SampleMeetingStore::newMeetingFolderID() const {
    assertMainThread();
    return newMeetingFolderID_;
}

void SampleMeetingStore::setNewMeetingFolderID(const std::optional<std::string>& folderID) {
    assertMainThread();
    // Read when a meeting is made, never observed.
    newMeetingFolderID_ = folderID;
}

}  // namespace OrvoUI::Model
