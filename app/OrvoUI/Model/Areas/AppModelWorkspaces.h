#pragma once
// The workspaces of the application model: listing, naming, deleting and
// reordering them, filing meetings in them (by menu, command or drop), the
// one new recordings go into, the sidebar's lists in their manual order with
// the library's groups, and the smart workspaces with their counts. The
// store's lists show each write when its call returns, which the toasts and
// the order after a drop rely on. Ids that name nothing and foreign drag
// texts do nothing. Reached as `model.workspaces()`; main thread only, as the
// model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelWorkspacesTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/FolderMeetingGroup.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SidebarOutlineState.h"
#include "OrvoUI/Model/SmartFolder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelAsk;
class AppModelLibrary;
class AppModelNavigation;
class AppModelRecording;
class AppModelToasts;
struct AppModelHooks;

class AppModelWorkspaces final : public AppModelArea {
  public:
    using Topic = AppModelWorkspacesTopic;

    AppModelWorkspaces(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                       AppModelLibrary& library, AppModelRecording& recording, AppModelAsk& ask);

    // Every assignment or edit in place that changes any of its fields is
    // told to hooks.onSidebarOutlineChange, which stores it.
    Observed<AppModelWorkspaces, SidebarOutlineState> sidebarOutline{*this, Topic::sidebarOutline};

    // The demo list for the sample library, else computed over
    // libraryMeetings with two templates and two tags at most.
    std::vector<SmartFolder> smartFolders() const;
    std::vector<MeetingFolder> folders() const;
    FolderCounts folderCounts() const;  // of libraryMeetings
    std::optional<MeetingFolder> folder(const std::optional<std::string>& folderID) const;
    // "All meetings", "Unfiled", or the workspace's name ("Unfiled" once gone).
    std::string folderLabel(const std::optional<FolderScope>& scope) const;
    // The meeting's workspace while both exist.
    std::optional<std::string> folderID(const std::string& meetingID) const;
    void selectLibraryFolder(const std::optional<FolderScope>& scope);
    void openLibraryFolder(const std::optional<FolderScope>& scope);
    void requestNewFolder(const std::optional<std::string>& moving);
    void requestRenameFolder(const std::string& folderID);
    void requestDeleteFolder(const std::string& folderID);
    // The text the name sheet shows, or none once done. The store gets the
    // name as typed. With a meeting to move, the move's toast is the only one.
    std::optional<std::string> createFolder(const std::string& name,
                                            const std::optional<std::string>& moving,
                                            bool forRecording);
    std::optional<std::string> renameFolder(const std::string& folderID, const std::string& name);
    // Its meetings become unfiled; every choice that named it lets go of it.
    void deleteFolder(const std::string& folderID);
    // None: unfiled. Moving the meeting being recorded moves the recording's
    // choice along, even when the meeting is already there.
    void moveMeeting(const std::string& meetingID, const std::optional<std::string>& folderID);
    // Whether the drag text named a known meeting and the target exists.
    bool dropMeeting(const std::string& dragged, const std::optional<std::string>& folderID);
    // Every text in order; whether any was taken.
    bool dropMeetings(const std::vector<std::string>& dragged,
                      const std::optional<std::string>& folderID);
    bool canMoveFolder(const std::string& folderID, std::int64_t offset) const;
    // Swaps with the workspace `offset` places away, those between staying.
    void moveFolder(const std::string& folderID, std::int64_t offset);
    std::optional<std::string> recordingFolderID() const;
    void setRecordingFolder(const std::optional<std::string>& folderID);
    // Tells the store where new meetings go and, unless told not to, files
    // the meeting being recorded there.
    void applyRecordingFolder(bool fileRecordedMeeting = true);
    void askAcrossFolder(const std::string& folderID);

    // The sidebar's lists (AppModelSidebarOrder.cpp).
    std::vector<Meeting> sidebarMeetings(const FolderScope& scope) const;
    // Before `before`, or at the end without a target shown in the list.
    void moveSidebarMeeting(const std::string& meetingID, const std::optional<std::string>& before,
                            const FolderScope& scope);
    // One group per workspace with meetings, then the unfiled ones; none
    // while the library shows one list.
    std::optional<std::vector<FolderMeetingGroup>> folderMeetingGroups() const;

    // The sidebar outline's sections and workspaces opened and closed.
    void expandMeetings(bool expanded) {
        sidebarOutline.update([&](SidebarOutlineState& o) { o.meetingsExpanded = expanded; });
    }
    void expandFolders(bool expanded) {
        sidebarOutline.update([&](SidebarOutlineState& o) { o.foldersExpanded = expanded; });
    }
    void toggleFolderOpen(const std::string& id) {
        sidebarOutline.update([&](SidebarOutlineState& o) { o.toggleFolder(id); });
    }
    void expandFolder(const std::string& id) {
        sidebarOutline.update([&](SidebarOutlineState& o) { o.expandedFolderIDs.insert(id); });
    }

    // The outline as the user left it, read back at start-up.
    void restoreSidebarOutline(SidebarOutlineState outline) {
        sidebarOutline.set(std::move(outline));
    }

  private:
    friend class AppModel;

    // Tells the outline's changes to the root's slot.
    void installHooks(const AppModelHooks& hooks);
    void setSearchFolder(const std::optional<FolderScope>& scope);
    // The smart workspaces' counts over the library less its pending
    // deletions, as of the store's list `smartTallyOf_`; the meetings named
    // by the changes since, and the pending deletions it left out.
    void followSmartFolderCounts();

    mutable SmartFolderTally smartTally_;
    mutable std::weak_ptr<const MeetingList> smartTallyOf_;
    mutable NamedMeetingChanges smartTallyChanges_;
    mutable std::set<std::string> smartTallyHidden_;

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelLibrary& library_;
    AppModelRecording& recording_;
    AppModelAsk& ask_;
};

// The model's workspaces area, reached with the model only declared.
AppModelWorkspaces& workspacesOf(const AppModel& model);

}  // namespace OrvoUI::Model
