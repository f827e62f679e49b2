// Workspaces: naming, deleting and ordering them, filing meetings in them,
// the library's workspace and the one new recordings go into, and the smart
// workspaces with their counts.

#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SidebarOutlineState.h"
#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>
#include <iterator>

namespace OrvoUI::Model {
namespace {

// A paused recording counts as running, so filing keeps following it through a pause.
bool isRecording(const LiveSession& live) {
    const LiveState state = live.state();
    return state == LiveState::recording || state == LiveState::paused;
}

// No id becomes the unfiled scope, which differs from an empty optional scope: folderLabel reads
// that one as all meetings.
FolderScope scopeOf(const std::optional<std::string>& folderID) {
    return folderID ? FolderScope::folder(*folderID) : FolderScope::unfiled();
}

constexpr std::size_t smartFolderLimit = 2;

}  // namespace

AppModelWorkspaces::AppModelWorkspaces(AppModel& model, AppModelToasts& toasts,
                                       AppModelNavigation& navigation, AppModelLibrary& library,
                                       AppModelRecording& recording, AppModelAsk& ask)
    : AppModelArea(model),
      toasts_(toasts),
      navigation_(navigation),
      library_(library),
      recording_(recording),
      ask_(ask) {}

void AppModelWorkspaces::installHooks(const AppModelHooks& hooks) {
    // tellChanges keeps a reference to this slot and reads it at each change, so `hooks` has to
    // outlive the outline field.
    sidebarOutline.tellChanges(hooks.onSidebarOutlineChange);
}

// Const, yet it brings the mutable tally up to date before listing: either a full recount or an
// update of just the meetings that changed since the last call. The main-thread check keeps that
// hidden writing to one thread.
std::vector<SmartFolder> AppModelWorkspaces::smartFolders() const {
    assertMainThread();
    if (recording_.isSampleData()) return SampleData::smartFolders();
    const auto library = store().sharedMeetings();
    const std::set<std::string>& hidden = library_.pendingMeetingDeletions.get();
    // A list the tally has not followed through named changes (it was
    // read again, or is asked for before the change reached the tally)
    // is counted anew.
    std::optional<std::set<std::string>> named = smartTallyChanges_.take();
    // The recount happens when take() gives nothing, or when the store's list is another one and
    // no id explains why. The same list with no named ids takes the other branch, where only
    // differences in pending deletions are applied.
    if (!named || (smartTallyOf_.lock() != library && named->empty())) {
        smartTally_ = SmartFolderTally(*library);
        // The fresh tally covers the store's whole list, so meetings awaiting deletion are taken
        // out again by passing no meeting.
        for (const std::string& id : hidden) smartTally_.update(id, nullptr);
    } else {
        // Adds the ids whose pending state flipped. With {a, b} left out last time and {b, c}
        // pending now, a and c are added: a is counted again, c is taken out, b needs nothing.
        // Both inputs must be sorted, which std::set provides.
        std::set_symmetric_difference(hidden.begin(), hidden.end(), smartTallyHidden_.begin(),
                                      smartTallyHidden_.end(), std::inserter(*named, named->end()));
        for (const std::string& id : *named) {
            // A pending meeting and one the store no longer has are treated alike: both reach the
            // tally as null.
            const std::optional<Meeting> meeting =
                hidden.contains(id) ? std::nullopt : store().meeting(id);
            smartTally_.update(id, meeting ? &*meeting : nullptr);
        }
    }
    // Both records are written after either branch, since the next call measures its changes
    // against them. The list is held weakly, so remembering it does not keep an old list alive.
    smartTallyOf_ = library;
    smartTallyHidden_ = hidden;
    const AppModelEnvironment& environment = this->environment();
    return smartTally_.folders(environment.wallClock(), environment.calendar, smartFolderLimit);
}

void AppModelWorkspaces::followSmartFolderCounts() {
    // Changes are only noted here; the counting waits until smartFolders is next called. With the
    // model as context object, Qt ends the connection when the model is destroyed.
    QObject::connect(&store(), &MeetingStore::changed, &model_, [this](MeetingStore::Topic topic) {
        if (topic == MeetingStore::Topic::meetings) smartTallyChanges_.note(store());
    });
}

std::vector<MeetingFolder> AppModelWorkspaces::folders() const {
    assertMainThread();
    return store().folders();
}

FolderCounts AppModelWorkspaces::folderCounts() const {
    assertMainThread();
    return FolderCounts(library_.libraryMeetings(), folders());
}

std::optional<MeetingFolder> AppModelWorkspaces::folder(
    const std::optional<std::string>& id) const {
    assertMainThread();
    if (!id || id->empty()) return std::nullopt;
    // folders() returns its own vector, so moving the match out of it leaves the store's list as
    // it was.
    for (MeetingFolder& f : folders())
        if (f.id == *id) return std::move(f);
    return std::nullopt;
}

std::string AppModelWorkspaces::folderLabel(const std::optional<FolderScope>& scope) const {
    assertMainThread();
    if (!scope) return std::string(FolderName::allMeetings);
    if (scope->isUnfiled()) return std::string(FolderName::unfiled);
    if (auto found = folder(scope->folderID)) return std::move(found->name);
    return std::string(FolderName::unfiled);
}

std::optional<std::string> AppModelWorkspaces::folderID(const std::string& meetingID) const {
    assertMainThread();
    const auto meeting = store().meeting(meetingID);
    // An id left over from a workspace that is gone gives none, so moveMeeting compares such a
    // meeting as unfiled.
    if (!meeting || !meeting->folderID || !folder(meeting->folderID)) return std::nullopt;
    return meeting->folderID;
}

// Replaces the folder alone and passes the other search filters on as they were.
void AppModelWorkspaces::setSearchFolder(const std::optional<FolderScope>& scope) {
    SearchFilters filters = searchFiltersOf(model_);
    filters.folder = scope;
    filterSearch(model_, std::move(filters));
}

// Sets the library's folder and the search's folder filter together, so both show the same scope.
void AppModelWorkspaces::selectLibraryFolder(const std::optional<FolderScope>& scope) {
    assertMainThread();
    library_.showFolder(scope);
    setSearchFolder(scope);
}

void AppModelWorkspaces::openLibraryFolder(const std::optional<FolderScope>& scope) {
    assertMainThread();
    library_.leaveSmartFolder();
    selectLibraryFolder(scope);
    navigation_.go(Screen{Screen::Kind::meetings});
}

void AppModelWorkspaces::requestNewFolder(const std::optional<std::string>& moving) {
    assertMainThread();
    navigation_.openSheet(SheetKind::newFolder(moving));
}

void AppModelWorkspaces::requestRenameFolder(const std::string& id) {
    assertMainThread();
    if (folder(id)) navigation_.openSheet(SheetKind::renameFolder(id));
}

void AppModelWorkspaces::requestDeleteFolder(const std::string& id) {
    assertMainThread();
    if (folder(id)) navigation_.openSheet(SheetKind::deleteFolder(id));
}

// Checks the name, writes the workspace, then ends in one of three ways: the waiting meeting is
// moved into it, it becomes the recording's choice, or the library opens on it. A returned text
// means nothing was created, and the sheet stays open.
std::optional<std::string> AppModelWorkspaces::createFolder(
    const std::string& name, const std::optional<std::string>& moving, bool forRecording) {
    assertMainThread();
    if (auto problem = FolderName::problem(name, folders(), std::nullopt)) return problem;
    const auto made = store().createFolder(name);
    if (!made) return std::string("Couldn\u2019t create the workspace.");

    SidebarOutlineState outline = sidebarOutline.get();
    outline.foldersExpanded = true;
    outline.expandedFolderIDs.insert(made->id);
    sidebarOutline.set(std::move(outline));
    navigation_.closeSheet();

    // A meeting to move takes precedence over `forRecording`, and the return skips the toast below
    // because moveMeeting shows its own.
    if (moving) {
        moveMeeting(*moving, made->id);
        return std::nullopt;
    }
    if (forRecording) {
        // The choice has to be stored first, because applyRecordingFolder reads it back through
        // recordingFolderID.
        library_.chooseRecordingFolder(FolderScope::folder(made->id));
        applyRecordingFolder();
    } else {
        library_.leaveSmartFolder();
        selectLibraryFolder(FolderScope::folder(made->id));
        navigation_.go(Screen{Screen::Kind::meetings});
    }
    toasts_.showToast("Workspace " + unicode::quoted(made->name) + " created");
    return std::nullopt;
}

std::optional<std::string> AppModelWorkspaces::renameFolder(const std::string& id,
                                                            const std::string& name) {
    assertMainThread();
    if (!folder(id)) return std::string("This workspace no longer exists.");
    if (auto problem = FolderName::problem(name, folders(), id)) return problem;
    store().renameFolder(id, name);
    // Closes the sheet only if it is this workspace's rename sheet, so a rename made elsewhere
    // leaves another open sheet alone.
    if (navigation_.sheet.get() == SheetKind::renameFolder(id)) navigation_.closeSheet();
    return std::nullopt;
}

void AppModelWorkspaces::deleteFolder(const std::string& id) {
    assertMainThread();
    // The copy is taken before the deletion because the toast still needs the name.
    const auto gone = folder(id);
    if (!gone) {
        navigation_.closeSheet();
        return;
    }
    // Counted before the deletion, after which no meeting belongs to this scope any more.
    const std::int64_t moved = folderCounts().count(FolderScope::folder(id));

    store().deleteFolder(id);

    SidebarOutlineState outline = sidebarOutline.get();
    outline.expandedFolderIDs.erase(id);
    sidebarOutline.set(std::move(outline));
    if (navigation_.sheet.get() == SheetKind::deleteFolder(id)) navigation_.closeSheet();
    const FolderScope scope = FolderScope::folder(id);
    AppModelLibrary& library = library_;
    if (library.libraryFolder.get() == scope) library.showFolder(FolderScope::unfiled());
    // Comes after the library has let go of the scope, since it takes over the library's folder.
    // With the library on B and the search on the deleted A, the search moves to B.
    if (searchFiltersOf(model_).folder == scope) setSearchFolder(library.libraryFolder.get());
    if (ask_.askFolderID.get() == id) ask_.scopeToWorkspace(std::nullopt);
    if (library.recordingFolderChoice.get() == scope) {
        // During a recording the choice becomes an explicit unfiled. Clearing it would make
        // recordingFolderID fall back to whatever folder the library shows. Without a recording
        // that fallback is used.
        library.chooseRecordingFolder(isRecording(live()) ? std::optional(FolderScope::unfiled())
                                                          : std::nullopt);
    }
    MeetingStore& store = this->store();
    // The store keeps its own id for new meetings, apart from the library's choice, so it is
    // cleared separately.
    if (store.newMeetingFolderID() == id) store.setNewMeetingFolderID(std::nullopt);

    std::string message = "Workspace " + unicode::quoted(gone->name) + " deleted";
    // One moved meeting gives "1 meeting moved to Unfiled", three give "3 meetings moved to
    // Unfiled", and none leaves this part out.
    if (moved > 0) {
        message += " \u00B7 " + std::to_string(moved) + (moved == 1 ? " meeting" : " meetings") +
                   " moved to Unfiled";
    }
    toasts_.showToast(std::move(message));
}

void AppModelWorkspaces::moveMeeting(const std::string& meetingID,
                                     const std::optional<std::string>& target) {
    assertMainThread();
    if (!store().meeting(meetingID)) return;
    if (target && !folder(target)) return;
    // Stands before the early return below, which would otherwise skip it when the meeting is
    // already in the target. The store's folder for new meetings is kept in step with the choice.
    if (isRecording(live()) && live().recordedMeetingID() == meetingID) {
        library_.chooseRecordingFolder(scopeOf(target));
        store().setNewMeetingFolderID(target);
    }
    if (folderID(meetingID) == target) return;
    store().moveMeeting(meetingID, target);
    // A failed write is only logged by the store: told, not "Moved".
    if (folderID(meetingID) != target) {
        toasts_.showStoreFailureToast("Couldn\u2019t move the meeting");
        return;
    }
    const auto now = folder(target);
    toasts_.showToast("Moved to " +
                      (now ? unicode::quoted(now->name) : std::string(FolderName::unfiled)));
}

bool AppModelWorkspaces::dropMeeting(const std::string& dragged,
                                     const std::optional<std::string>& target) {
    assertMainThread();
    if (target && !folder(target)) return false;
    const auto meetingID = MeetingDrag::meetingID(dragged);
    if (!meetingID || !store().meeting(*meetingID)) return false;
    moveMeeting(*meetingID, target);

    // Opens the part of the outline that holds the target, so the dropped meeting can be seen
    // there.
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

bool AppModelWorkspaces::dropMeetings(const std::vector<std::string>& dragged,
                                      const std::optional<std::string>& target) {
    assertMainThread();
    bool taken = false;
    // dropMeeting stands left of the `||` so that it runs for each text. The other way round, the
    // first success would skip the remaining drops.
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
    // Signed arithmetic lets a negative offset go below zero and be caught by the range check,
    // where an unsigned index would wrap. In a list of three, place 0 with offset -1 gives -1 and
    // no result, while place 1 with offset 1 gives {1, 2}.
    const auto from = static_cast<std::int64_t>(found - folders.begin());
    const std::int64_t to = from + offset;
    if (to < 0 || to >= static_cast<std::int64_t>(folders.size())) return std::nullopt;
    return std::pair{static_cast<std::size_t>(from), static_cast<std::size_t>(to)};
}

}  // namespace

// Uses the same test as moveFolder, so the answer matches what a move would do with the current
// list.
bool AppModelWorkspaces::canMoveFolder(const std::string& id, std::int64_t offset) const {
    assertMainThread();
    return swapPlaces(folders(), id, offset).has_value();
}

void AppModelWorkspaces::moveFolder(const std::string& id, std::int64_t offset) {
    assertMainThread();
    const std::vector<MeetingFolder> list = folders();
    const auto places = swapPlaces(list, id, offset);
    if (!places) return;
    std::vector<std::string> ids;
    ids.reserve(list.size());
    for (const MeetingFolder& f : list) ids.push_back(f.id);
    // Only two ids trade places: a, b, c, d with a moved by 2 becomes c, b, a, d. The store is
    // then given the complete order.
    std::swap(ids[places->first], ids[places->second]);
    store().reorderFolders(ids);
}

std::optional<std::string> AppModelWorkspaces::recordingFolderID() const {
    assertMainThread();
    const AppModelLibrary& library = library_;
    const auto& choice = library.recordingFolderChoice.get();
    // An explicit choice wins over the library's folder, even when that choice is unfiled, which
    // gives none. Only a missing choice falls back to the library, and a workspace that is gone
    // also gives none.
    const auto& scope = choice ? choice : library.libraryFolder.get();
    if (!scope || scope->isUnfiled() || !folder(scope->folderID)) return std::nullopt;
    return scope->folderID;
}

void AppModelWorkspaces::setRecordingFolder(const std::optional<std::string>& id) {
    assertMainThread();
    // No id is stored as an explicit unfiled choice, so recordings do not follow the library's
    // folder afterwards.
    library_.chooseRecordingFolder(scopeOf(id));
    applyRecordingFolder();
}

void AppModelWorkspaces::applyRecordingFolder(bool fileRecordedMeeting) {
    assertMainThread();
    const auto target = recordingFolderID();
    // Set even when nothing is being recorded, so that the next new meeting is filed by the
    // current choice.
    store().setNewMeetingFolderID(target);
    if (!fileRecordedMeeting || !isRecording(live())) return;
    const auto recorded = live().recordedMeetingID();
    if (!recorded || !store().meeting(*recorded)) return;
    // Writes straight to the store, without moveMeeting's toast, and only when the meeting is not
    // already there.
    if (folderID(*recorded) != target) store().moveMeeting(*recorded, target);
}

void AppModelWorkspaces::askAcrossFolder(const std::string& id) {
    assertMainThread();
    if (!folder(id)) return;
    ask_.scopeToWorkspace(id);
    // The answered mark is reset only while there are no turns; an existing conversation keeps its
    // mark.
    if (ask_.askTurns.get().empty()) ask_.markAnswered(false);
    navigation_.go(Screen{Screen::Kind::ask});
}

}  // namespace OrvoUI::Model
