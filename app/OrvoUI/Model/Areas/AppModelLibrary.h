#pragma once
// The library of the application model: the meetings and action items the
// library screens list, the workspace and smart workspace they show, where
// new recordings go, and the edits made from them (AppModelLibrary.cpp) and
// from the glossary screens (AppModelGlossary.cpp). A swiped meeting or
// action item leaves every list at once while its store deletion waits as
// the commit of a toast with undo; an id stays pending exactly until that
// undo or commit ran. Nothing here throws: outcomes are toasts, or the texts
// the glossary sheets show. Ids that name nothing do nothing, except where
// the store is given the id anyway (rename, confirmed deletion, moving an
// item). Reached as `model.library()`; main thread only, as the model is.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelLibraryTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingList.h"
#include "OrvoUI/Model/SmartFolder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelNavigation;
class AppModelToasts;
class AppModelWorkspaces;

class AppModelLibrary final : public AppModelArea {
  public:
    using Topic = AppModelLibraryTopic;

    AppModelLibrary(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                    AppModelWorkspaces& workspaces);

    // Meetings hidden by a swipe deletion whose commit or undo has not run.
    Observed<AppModelLibrary, std::set<std::string>> pendingMeetingDeletions{
        *this, Topic::pendingMeetingDeletions};
    // The smart workspace selected in the library.
    Observed<AppModelLibrary, std::optional<SmartFolder>> meetingsFolder{*this,
                                                                         Topic::meetingsFolder};
    // The store's meetings without those hidden by a pending deletion.
    std::vector<Meeting> libraryMeetings() const;
    // libraryMeetings without the copy: the store's shared list itself
    // while no deletion is pending. For screens that read the library as
    // they are made, where copying 10,000 meetings costs more than a frame.
    std::shared_ptr<const MeetingList> sharedLibraryMeetings() const;
    // libraryMeetings of libraryFolder (all for none), narrowed to the
    // selected smart workspace; order kept.
    std::vector<Meeting> folderMeetings() const;

    // The workspace the library shows: none = all meetings.
    Observed<AppModelLibrary, std::optional<FolderScope>> libraryFolder{*this,
                                                                        Topic::libraryFolder};
    // Where new recordings go: none = follow the library's workspace;
    // unfiled = no workspace. A recording's start pins it, its completion
    // clears it.
    Observed<AppModelLibrary, std::optional<FolderScope>> recordingFolderChoice{
        *this, Topic::recordingFolderChoice};

    // Action items hidden by a swipe deletion whose commit or undo has not run.
    Observed<AppModelLibrary, std::set<std::string>> pendingActionDeletions{
        *this, Topic::pendingActionDeletions};
    // The store's action items without those hidden by a pending deletion.
    std::vector<ActionItem> libraryActionItems() const;
    // Items of libraryActionItems not done; none instead of 0.
    std::optional<std::int64_t> openActionItemCount() const;
    // A commit the store fails lists the meeting again, keeps its player and
    // chat, and says so in a failure toast.
    void swipeDeleteMeeting(const std::string& meetingID);
    // The commit rejects the item: the contract deletes no action item.
    void swipeDeleteActionItem(const std::string& itemID);
    // After the confirmation alert; no undo. A meeting the store failed to
    // delete stays on screen with its player and chat, under a failure toast.
    void deleteMeeting(const std::string& meetingID);
    // The meeting the session records into, paused or finishing: its audio
    // and lines are still being written to its folder, so both deletions
    // above refuse it with a toast.
    bool isBeingRecorded(const std::string& meetingID) const;
    // After the confirmation alert; the undo brings the files back. Audio the
    // store failed to delete stays in the player, under a failure toast.
    void deleteAudio(const std::string& meetingID);
    // A typed meeting title as it is stored: trimmed of white space; none
    // when blank, which no rename writes and no title editor closes on.
    static std::optional<std::string> acceptedTitle(std::string_view typed);
    // The accepted title; none, or the stored title unchanged, writes nothing.
    void renameMeeting(const std::string& meetingID, const std::string& title);
    // The meeting's detail screen asked to put its title into editing,
    // keeping the tab when a meeting's detail is on screen.
    void requestRenameMeeting(const std::string& meetingID);
    void toggleStar(const std::string& meetingID);
    // The meeting's detail screen with the export sheet over it.
    void exportMeeting(const std::string& meetingID);
    void moveActionItem(const std::string& itemID, ActionStatus status);
    void setActionDone(const std::string& itemID, bool done);
    // Shows every workspace narrowed to the smart one (none: all).
    void openFolder(const std::optional<SmartFolder>& folder);

    // The text the term sheet shows, or none once saved. `replacing` is the
    // term being edited; a failed save keeps it.
    std::optional<std::string> saveGlossaryTerm(const std::string& term, const std::string& aliases,
                                                const std::string& definition,
                                                const std::string& language,
                                                const std::optional<std::string>& replacing);
    // The terms written; the toast's undo removes the added ones and puts the
    // replaced ones back.
    std::int64_t importGlossary(const GlossaryImport::Plan& plan,
                                const std::string& defaultLanguage);
    // With undo, which saves the deleted copy again.
    void deleteGlossaryTerm(const std::string& term);

    // Each stores what it is given; the workspaces area keeps them in step.
    void showFolder(std::optional<FolderScope> scope) { libraryFolder.set(std::move(scope)); }
    void chooseRecordingFolder(std::optional<FolderScope> scope) {
        recordingFolderChoice.set(std::move(scope));
    }
    // Back to all meetings from a smart workspace, staying where it is.
    void leaveSmartFolder() { meetingsFolder.set(std::nullopt); }

  private:
    // The deletions' refusal of the meeting being recorded: told in a
    // toast; whether it refused.
    bool refusesWhileRecorded(const std::string& meetingID);
    // Lets go of a pending deletion.
    static void release(Observed<AppModelLibrary, std::set<std::string>>& pending,
                        const std::string& id);

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelWorkspaces& workspaces_;
};

// The model's library area, reached with the model only declared.
AppModelLibrary& libraryOf(const AppModel& model);

}  // namespace OrvoUI::Model
