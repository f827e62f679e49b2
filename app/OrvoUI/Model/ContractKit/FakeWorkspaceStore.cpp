/*
 * Adds folders to an in-memory meeting store and logs each contract call that changes them as text
 * in folderCalls, before any check, so refused calls are logged too. Folders stay sorted by
 * position, and a meeting points to its folder by id. Changes to the folders are announced as a
 * topic, while meetings that change folder are announced by their ids.
 */
#include "OrvoUI/Model/ContractKit/FakeWorkspaceStore.h"

#include <algorithm>

namespace OrvoUI::Model::ContractKit {
namespace {

// Gives the call log a visible mark for "no folder", so moving m1 out of its folder reads "move m1
// -".
std::string idOrDash(const std::optional<std::string>& id) {
    return id.value_or("-");
}

}  // namespace

void FakeWorkspaceStore::addFolder(MeetingFolder folder) {
    folders_.push_back(std::move(folder));
    // The sort is stable, so folders with equal positions keep the order they were added in.
    std::stable_sort(
        folders_.begin(), folders_.end(),
        [](const MeetingFolder& a, const MeetingFolder& b) { return a.position < b.position; });
}

std::vector<MeetingFolder> FakeWorkspaceStore::folders() const {
    assertMainThread();
    return folders_;
}

std::optional<MeetingFolder> FakeWorkspaceStore::createFolder(const std::string& name) {
    assertMainThread();
    folderCalls.push_back("create " + name);
    const auto normalized = FolderName::normalized(name);
    if (!normalized || failWrites) return std::nullopt;
    std::int64_t position = 0;
    // One past the highest position, or 0 without folders: positions 0 and 4 give 5. The new
    // folder therefore belongs at the end, and push_back keeps the list sorted without another
    // sort.
    for (const MeetingFolder& f : folders_) position = std::max(position, f.position + 1);
    // The counter is not lowered by a delete, so a later folder doesn't get a deleted one's
    // number.
    MeetingFolder made{"folder-" + std::to_string(++foldersMade_), *normalized, std::nullopt,
                       std::nullopt, position};
    folders_.push_back(made);
    emit changed(Topic::folders);
    return made;
}

void FakeWorkspaceStore::renameFolder(const std::string& folderID, const std::string& name) {
    assertMainThread();
    folderCalls.push_back("rename " + folderID + " " + name);
    const auto normalized = FolderName::normalized(name);
    if (!normalized || failWrites) return;
    for (MeetingFolder& f : folders_) {
        if (f.id == folderID && f.name != *normalized) {
            f.name = *normalized;
            emit changed(Topic::folders);
        }
    }
}

void FakeWorkspaceStore::deleteFolder(const std::string& folderID) {
    assertMainThread();
    folderCalls.push_back("delete " + folderID);
    if (failWrites) return;
    if (std::erase_if(folders_, [&](const MeetingFolder& f) { return f.id == folderID; }) == 0)
        return;
    std::vector<std::string> refiled;
    // meetings() returns a copy, so each record is fetched again through find to change the stored
    // one. Meetings in the folder are kept and just lose their folder.
    for (const Meeting& listed : meetings()) {
        Meeting* m = find(listed.id);
        if (m->folderID == folderID) {
            m->folderID.reset();
            refiled.push_back(listed.id);
        }
    }
    // Like the real store's, the new-meeting workspace is read, not observed.
    if (newMeetingFolderID_ == folderID) newMeetingFolderID_.reset();
    // Both announcements wait until folders, meetings and the new-meeting folder agree, so no
    // listener sees a meeting filed in a folder that is gone.
    emit changed(Topic::folders);
    if (!refiled.empty()) announceMeetings(std::move(refiled));
}

void FakeWorkspaceStore::reorderFolders(const std::vector<std::string>& folderIDs) {
    assertMainThread();
    std::string joined;
    for (const std::string& id : folderIDs) joined += (joined.empty() ? "" : ",") + id;
    folderCalls.push_back("reorder " + joined);
    if (failWrites) return;
    for (MeetingFolder& f : folders_) {
        const auto at = std::find(folderIDs.begin(), folderIDs.end(), f.id);
        // Listed folders take their place in the list and the rest keep their old position. With
        // a, b and c at 0, 1 and 2, the order "c,a" gives c 0 and a 1 while b stays at 1; the
        // stable sort then leaves a before b.
        if (at != folderIDs.end()) f.position = at - folderIDs.begin();
    }
    std::stable_sort(
        folders_.begin(), folders_.end(),
        [](const MeetingFolder& a, const MeetingFolder& b) { return a.position < b.position; });
    emit changed(Topic::folders);
}

void FakeWorkspaceStore::moveMeeting(const std::string& meetingID,
                                     const std::optional<std::string>& folderID) {
    assertMainThread();
    folderCalls.push_back("move " + meetingID + " " + idOrDash(folderID));
    Meeting* meeting = find(meetingID);
    if (meeting == nullptr || failWrites) return;
    // The announcement is passed as a callback, to run when the folder really differs.
    setIfChanged(meeting->folderID, folderID, [&] { announceMeetings({meetingID}); });
}

std::optional<std::string> FakeWorkspaceStore::newMeetingFolderID() const {
    assertMainThread();
    return newMeetingFolderID_;
}

void FakeWorkspaceStore::setNewMeetingFolderID(const std::optional<std::string>& folderID) {
    assertMainThread();
    folderCalls.push_back("newMeetingFolder " + idOrDash(folderID));
    // Set without a signal and without asking failWrites, so callers have to read the value back.
    newMeetingFolderID_ = folderID;
}

}  // namespace OrvoUI::Model::ContractKit
