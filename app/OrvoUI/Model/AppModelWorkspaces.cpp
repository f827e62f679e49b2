// Workspaces: naming, deleting and ordering them, filing meetings in them,
// the library's workspace and the one new recordings go into.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelAsk.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelToasts.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace OrvoUI::Model {
namespace {

// Files meetings in workspaces and keeps the rest of the model in step. The store owns the
// workspaces and each meeting's place, while the model holds scopes pointing at them: for the
// library, the search, the Ask screen and new recordings. A change goes to the store first in most
// operations, and the scopes that pointed at a deleted workspace are then redirected. Lookups go
// through folder(), so an id whose workspace is gone counts as unfiled. Lists and counts start
// from libraryMeetings, which hides meetings awaiting deletion.
bool isRecording(const LiveSession& live) {
    const LiveState state = live.state();
    return state == LiveState::recording || state == LiveState::paused;
}

FolderScope scopeOf(const std::optional<std::string>& folderID) {
    return folderID ? FolderScope::folder(*folderID) : FolderScope::unfiled();
}

std::string workspaceQuoted(const std::string& name) {
    return "\u201C" + name + "\u201D";
}

}  // namespace

std::vector<Meeting> AppModel::libraryMeetings() const {
    assertMainThread();
    std::vector<Meeting> meetings = store_->meetings();
    const std::set<std::string>& hidden = pendingMeetingDeletions.get();
    if (!hidden.empty())
        std::erase_if(meetings, [&](const Meeting& m) { return hidden.contains(m.id); });
    return meetings;
}

std::shared_ptr<const std::vector<Meeting>> AppModel::sharedLibraryMeetings() const {
    assertMainThread();
    // The store's list is handed out without a copy unless a hidden meeting is really in it. A
    // pending id that the store no longer has therefore costs a scan but no copy.
    auto shared = store_->sharedMeetings();
    const std::set<std::string>& hidden = pendingMeetingDeletions.get();
    if (hidden.empty() || std::none_of(shared->begin(), shared->end(),
                                       [&](const Meeting& m) { return hidden.contains(m.id); }))
        return shared;
    auto meetings = std::make_shared<std::vector<Meeting>>();
    meetings->reserve(shared->size());
    std::copy_if(shared->begin(), shared->end(), std::back_inserter(*meetings),
                 [&](const Meeting& m) { return !hidden.contains(m.id); });
    return meetings;
}

std::vector<Meeting> AppModel::folderMeetings() const {
    assertMainThread();
    std::vector<Meeting> meetings = inFolder(libraryMeetings(), libraryFolder.get(), folders());
    if (const auto& smart = meetingsFolder.get()) {
        // Read once, so that all meetings are matched against the same moment.
        const double now = environment_.wallClock();
        std::erase_if(meetings, [&](const Meeting& m) {
            return !smart->matches(m, now, environment_.calendar);
        });
    }
    return meetings;
}

std::vector<MeetingFolder> AppModel::folders() const {
    assertMainThread();
    return store_->folders();
}

FolderCounts AppModel::folderCounts() const {
    assertMainThread();
    return FolderCounts(libraryMeetings(), folders());
}

std::optional<MeetingFolder> AppModel::folder(const std::optional<std::string>& id) const {
    assertMainThread();
    if (!id || id->empty()) return std::nullopt;
    // folders() returns its own copy of the list, so moving the match out leaves the store's list
    // alone.
    for (MeetingFolder& f : folders())
        if (f.id == *id) return std::move(f);
    return std::nullopt;
}

std::string AppModel::folderLabel(const std::optional<FolderScope>& scope) const {
    assertMainThread();
    if (!scope) return std::string(FolderName::allMeetings);
    if (scope->isUnfiled()) return std::string(FolderName::unfiled);
    // A workspace that has since been deleted falls through to the Unfiled label, in line with
    // folderID and recordingFolderID.
    if (auto found = folder(scope->folderID)) return std::move(found->name);
    return std::string(FolderName::unfiled);
}

std::optional<std::string> AppModel::folderID(const std::string& meetingID) const {
    assertMainThread();
    const auto meeting = store_->meeting(meetingID);
    if (!meeting || !meeting->folderID || !folder(meeting->folderID)) return std::nullopt;
    return meeting->folderID;
}

void AppModel::setSearchFolder(const std::optional<FolderScope>& scope) {
    // The filters are copied and set back whole, so the other search filters survive a change of
    // workspace.
    SearchFilters filters = searchFilters.get();
    filters.folder = scope;
    searchFilters.set(std::move(filters));
}

void AppModel::selectLibraryFolder(const std::optional<FolderScope>& scope) {
    assertMainThread();
    libraryFolder.set(scope);
    setSearchFolder(scope);
}

void AppModel::openLibraryFolder(const std::optional<FolderScope>& scope) {
    assertMainThread();
    // A smart filter left in place would go on narrowing the chosen workspace in folderMeetings.
    meetingsFolder.set(std::nullopt);
    selectLibraryFolder(scope);
    navigation().go(Screen{Screen::Kind::meetings});
}

void AppModel::requestNewFolder(const std::optional<std::string>& moving) {
    assertMainThread();
    navigation().sheet.set(SheetKind::newFolder(moving));
}

void AppModel::requestRenameFolder(const std::string& id) {
    assertMainThread();
    if (folder(id)) navigation().sheet.set(SheetKind::renameFolder(id));
}

void AppModel::requestDeleteFolder(const std::string& id) {
    assertMainThread();
    if (folder(id)) navigation().sheet.set(SheetKind::deleteFolder(id));
}

// Answers the problem to show, or nothing on success. The sheet is closed only after the store has
// made the workspace, so a refused name leaves it open for another try.
std::optional<std::string> AppModel::createFolder(const std::string& name,
                                                  const std::optional<std::string>& moving,
                                                  bool forRecording) {
    assertMainThread();
    if (auto problem = FolderName::problem(name, folders(), std::nullopt)) return problem;
    const auto made = store_->createFolder(name);
    if (!made) return std::string("Couldn\u2019t create the workspace.");

    SidebarOutlineState outline = sidebarOutline.get();
    outline.foldersExpanded = true;
    outline.expandedFolderIDs.insert(made->id);
    sidebarOutline.set(std::move(outline));
    navigation().sheet.set(std::nullopt);

    // A meeting to move takes precedence over forRecording. moveMeeting shows its own toast, so
    // the one about the creation is left out.
    if (moving) {
        moveMeeting(*moving, made->id);
        return std::nullopt;
    }
    if (forRecording) {
        // The choice has to be set first, because applyRecordingFolder reads it through
        // recordingFolderID.
        recordingFolderChoice.set(FolderScope::folder(made->id));
        applyRecordingFolder();
    } else {
        meetingsFolder.set(std::nullopt);
        selectLibraryFolder(FolderScope::folder(made->id));
        navigation().go(Screen{Screen::Kind::meetings});
    }
    toasts().showToast("Workspace " + workspaceQuoted(made->name) + " created");
    return std::nullopt;
}

std::optional<std::string> AppModel::renameFolder(const std::string& id, const std::string& name) {
    assertMainThread();
    if (!folder(id)) return std::string("This workspace no longer exists.");
    if (auto problem = FolderName::problem(name, folders(), id)) return problem;
    store_->renameFolder(id, name);
    // Closes only the sheet for this very workspace; another one opened in the meantime stays.
    if (navigation().sheet.get() == SheetKind::renameFolder(id))
        navigation().sheet.set(std::nullopt);
    return std::nullopt;
}

void AppModel::deleteFolder(const std::string& id) {
    assertMainThread();
    const auto gone = folder(id);
    if (!gone) {
        navigation().sheet.set(std::nullopt);
        return;
    }
    // Counted before the deletion, while the meetings still belong to the workspace. Those
    // awaiting deletion are left out, as they are from the lists.
    const std::int64_t moved = folderCounts().count(FolderScope::folder(id));

    store_->deleteFolder(id);

    SidebarOutlineState outline = sidebarOutline.get();
    outline.expandedFolderIDs.erase(id);
    sidebarOutline.set(std::move(outline));
    if (navigation().sheet.get() == SheetKind::deleteFolder(id))
        navigation().sheet.set(std::nullopt);
    const FolderScope scope = FolderScope::folder(id);
    // The library has to be redirected before the search, which takes over its scope on the next
    // line. If both pointed here, both end at Unfiled; if only the search did, it moves to the
    // workspace the library shows.
    if (libraryFolder.get() == scope) libraryFolder.set(FolderScope::unfiled());
    if (searchFilters.get().folder == scope) setSearchFolder(libraryFolder.get());
    if (ask().askFolderID.get() == id) ask().askFolderID.set(std::nullopt);
    if (recordingFolderChoice.get() == scope) {
        // During a recording the choice becomes Unfiled rather than empty, because an empty one
        // would make recordingFolderID fall back to the library's workspace and the running
        // recording could be filed there.
        recordingFolderChoice.set(isRecording(*live_) ? std::optional(FolderScope::unfiled())
                                                      : std::nullopt);
    }
    if (store_->newMeetingFolderID() == id) store_->setNewMeetingFolderID(std::nullopt);

    std::string message = "Workspace " + workspaceQuoted(gone->name) + " deleted";
    // One meeting adds "1 meeting moved to Unfiled", three add "3 meetings moved to Unfiled", and
    // none leaves the message at "deleted".
    if (moved > 0) {
        message += " \u00B7 " + std::to_string(moved) + (moved == 1 ? " meeting" : " meetings") +
                   " moved to Unfiled";
    }
    toasts().showToast(std::move(message));
}

void AppModel::moveMeeting(const std::string& meetingID, const std::optional<std::string>& target) {
    assertMainThread();
    if (!store_->meeting(meetingID)) return;
    if (target && !folder(target)) return;
    // Comes before the check for an unchanged place: even if the meeting is already there, the
    // recording's choice has to follow, or a later applyRecordingFolder would move the meeting
    // elsewhere.
    if (isRecording(*live_) && live_->recordedMeetingID() == meetingID) {
        recordingFolderChoice.set(scopeOf(target));
        store_->setNewMeetingFolderID(target);
    }
    if (folderID(meetingID) == target) return;
    store_->moveMeeting(meetingID, target);
    const auto now = folder(target);
    toasts().showToast("Moved to " +
                       (now ? workspaceQuoted(now->name) : std::string(FolderName::unfiled)));
}

// Answers whether the drop named an existing meeting and a valid target, so dropping a meeting
// where it already is counts as taken. The outline section it lands in is then expanded.
bool AppModel::dropMeeting(const std::string& dragged, const std::optional<std::string>& target) {
    assertMainThread();
    if (target && !folder(target)) return false;
    const auto meetingID = MeetingDrag::meetingID(dragged);
    if (!meetingID || !store_->meeting(*meetingID)) return false;
    moveMeeting(*meetingID, target);

    SidebarOutlineState outline = sidebarOutline.get();
    if (target) {
        outline.expandedFolderIDs.insert(*target);
        outline.foldersExpanded = true;
    } else {
        outline.meetingsExpanded = true;
    }
    sidebarOutline.set(std::move(outline));
    return true;
}

bool AppModel::dropMeetings(const std::vector<std::string>& dragged,
                            const std::optional<std::string>& target) {
    assertMainThread();
    bool taken = false;
    // dropMeeting stands first so that `||` cannot skip it: each item is tried even after one was
    // taken.
    for (const std::string& text : dragged) taken = dropMeeting(text, target) || taken;
    return taken;
}

namespace {

// The place `offset` away from the workspace's, when both lie in the list.
std::optional<std::pair<std::size_t, std::size_t>> swapPlaces(
    const std::vector<MeetingFolder>& folders, const std::string& id, std::int64_t offset) {
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [&](const MeetingFolder& f) { return f.id == id; });
    if (found == folders.end()) return std::nullopt;
    const auto from = static_cast<std::int64_t>(found - folders.begin());
    const std::int64_t to = from + offset;
    // In a list of three, the workspace at place 2 cannot move by 1, since place 3 does not exist;
    // by -1 it gives the pair 2 and 1.
    if (to < 0 || to >= static_cast<std::int64_t>(folders.size())) return std::nullopt;
    return std::pair{static_cast<std::size_t>(from), static_cast<std::size_t>(to)};
}

}  // namespace

// Uses the same check as moveFolder, so the two cannot disagree about the same list.
bool AppModel::canMoveFolder(const std::string& id, std::int64_t offset) const {
    assertMainThread();
    return swapPlaces(folders(), id, offset).has_value();
}

void AppModel::moveFolder(const std::string& id, std::int64_t offset) {
    assertMainThread();
    const std::vector<MeetingFolder> list = folders();
    const auto places = swapPlaces(list, id, offset);
    if (!places) return;
    std::vector<std::string> ids;
    ids.reserve(list.size());
    for (const MeetingFolder& f : list) ids.push_back(f.id);
    // The two workspaces trade places and those between stay put: moving A by 2 in A, B, C gives
    // C, B, A.
    std::swap(ids[places->first], ids[places->second]);
    store_->reorderFolders(ids);
}

std::optional<std::string> AppModel::recordingFolderID() const {
    assertMainThread();
    const auto& choice = recordingFolderChoice.get();
    // An explicit choice wins, Unfiled included; the library's workspace counts only when no
    // choice was made.
    const auto& scope = choice ? choice : libraryFolder.get();
    if (!scope || scope->isUnfiled() || !folder(scope->folderID)) return std::nullopt;
    return scope->folderID;
}

// No id is stored as an explicit Unfiled, not as a missing choice, so the library's workspace does
// not take over.
void AppModel::setRecordingFolder(const std::optional<std::string>& id) {
    assertMainThread();
    recordingFolderChoice.set(scopeOf(id));
    applyRecordingFolder();
}

void AppModel::applyRecordingFolder() {
    assertMainThread();
    const auto target = recordingFolderID();
    store_->setNewMeetingFolderID(target);
    if (!isRecording(*live_)) return;
    const auto recorded = live_->recordedMeetingID();
    if (!recorded || !store_->meeting(*recorded)) return;
    // Goes straight to the store, since moveMeeting would show a toast and set the recording
    // choice again. Before the meeting is in the store, only the workspace for new meetings is set
    // above.
    if (folderID(*recorded) != target) store_->moveMeeting(*recorded, target);
}

void AppModel::askAcrossFolder(const std::string& id) {
    assertMainThread();
    if (!folder(id)) return;
    ask().askFolderID.set(id);
    // Without any turns no answer can be on show; an existing conversation keeps its flag.
    if (ask().askTurns.get().empty()) ask().askHasAnswer.set(false);
    navigation().go(Screen{Screen::Kind::ask});
}

}  // namespace OrvoUI::Model
