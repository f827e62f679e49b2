// Workspace operations on the application model over the kit's fakes: name
// checks, what creating and deleting change and say, moves and drops, the
// workspace order and the recording's workspace.

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SidebarOutlineState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

// Three workspaces Q1, Plan, Q3 ("f1".."f3"); m1 and m2 in f1, m3 in f2, u1
// unfiled, g1 in a workspace that no longer exists.
struct WorkspaceRig {
    // Owns the model, the fake store and the fake live session together. Each test, and each table
    // case, builds a fresh rig, so calls, toasts and staged state from one case can't leak into
    // the next.
    AppModelTesting rig;
    std::vector<SidebarOutlineState> outlines;  // what onSidebarOutlineChange was told

    WorkspaceRig() {
        rig.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
        rig.store->addFolder({"f2", "Plan", std::nullopt, std::nullopt, 1});
        rig.store->addFolder({"f3", "Q3", std::nullopt, std::nullopt, 2});
        for (const auto& [id, folder] :
             std::vector<std::pair<std::string, std::optional<std::string>>>{
                 {"m1", "f1"}, {"m2", "f1"}, {"m3", "f2"}, {"u1", std::nullopt}, {"g1", "gone"}}) {
            Meeting meeting;
            meeting.id = id;
            meeting.title = "Meeting " + id;
            meeting.folderID = folder;
            rig.store->addMeeting(meeting);
        }
        // The hook captures this, so the rig has to stay where it was built for as long as its
        // model can report an outline change. It is installed after seeding, so outlines starts
        // with what the test itself causes.
        hooksOf(*rig).onSidebarOutlineChange = [this](const SidebarOutlineState& s) {
            outlines.push_back(s);
        };
    }

    // Both operators hand out the mutable model from a const rig, which lets a test write
    // workspacesOf(*w) in the style of production code that holds an AppModel reference.
    AppModel& operator*() const { return *rig.model; }
    AppModel* operator->() const { return rig.model.get(); }
    ContractKit::FakeWorkspaceStore& store() const { return *rig.store; }

    // Reads the raw folder ID from the store, unlike the model's folderID, which reports a
    // workspace that is gone as unfiled: for g1 this gives "gone" and the model gives nothing. The
    // lookup is dereferenced unchecked, so the meeting must exist.
    std::optional<std::string> filedIn(const std::string& meetingID) const {
        return rig.store->meeting(meetingID)->folderID;
    }
    // Puts the fake session straight into recording, bypassing startRecording. The recording
    // choice therefore stays unset, where a start through the model would have pinned it to
    // unfiled.
    void record(const std::string& meetingID) {
        rig.live->start();
        rig.live->setRecordedMeetingID(meetingID);
    }
};

}  // namespace

TEST(AppModelWorkspaces, NamesAreCheckedBeforeTheStoreSeesThemAsTyped) {
    struct Case {
        const char* what;
        // Decides the operation as well as its subject: an ID means rename that workspace, empty
        // means create a new one.
        std::optional<std::string> renaming;  // else create
        std::string name;
        std::optional<std::string> problem;
        // Expected store calls, exactly and in order. A refused name must leave this empty, which
        // proves the check runs before the store is touched.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"spaces collapse", {}, "  a   b  ", {}, {"create   a   b  "}},
        {"spaces only", {}, "    ", "Enter a name.", {}},
        {"reserved, lower case",
         {},
         "unfiled",
         "\u201Cunfiled\u201D is reserved. Choose another name.",
         {}},
        {"reserved, upper case",
         {},
         "ALL MEETINGS",
         "\u201CALL MEETINGS\u201D is reserved. Choose another name.",
         {}},
        {"reserved, with a diacritic",
         {},
         "\u00DCnfiled",
         "\u201C\u00DCnfiled\u201D is reserved. Choose another name.",
         {}},
        {"duplicate in another case",
         {},
         " q1 ",
         "A workspace named \u201Cq1\u201D already exists.",
         {}},
        {"duplicate with accents",
         {},
         "PL\u00C1N",
         "A workspace named \u201CPL\u00C1N\u201D already exists.",
         {}},
        {"rename to its own name in another case", "f1", "q1", {}, {"rename f1 q1"}},
        {"rename onto another's name",
         "f1",
         "q3",
         "A workspace named \u201Cq3\u201D already exists.",
         {}},
        {"rename a missing workspace", "zz", "Fresh", "This workspace no longer exists.", {}},
        {"rename to reserved",
         "f2",
         "All meetings",
         "\u201CAll meetings\u201D is reserved. Choose another name.",
         {}},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        // Stages the sheet that belongs to the operation, so the check at the end of the loop can
        // tell a closed sheet from one that was not open in the first place.
        Staging::set(navigationOf(*w).sheet,
                     c.renaming ? SheetKind::renameFolder(*c.renaming) : SheetKind::newFolder({}));
        // The return value is the problem to show in the sheet; nothing returned means the
        // operation went through.
        const auto result = c.renaming ? workspacesOf(*w).renameFolder(*c.renaming, c.name)
                                       : workspacesOf(*w).createFolder(c.name, std::nullopt, false);
        EXPECT_EQ(result, c.problem) << c.what;
        EXPECT_EQ(w.store().folderCalls, c.calls) << c.what;
        // A refused name leaves the sheet open; a done one closes it.
        EXPECT_EQ(navigationOf(*w).sheet.get().has_value(), c.problem.has_value()) << c.what;
    }

    // The cases above look at the calls; this part looks at the resulting names. The text that
    // went to the store as "  a   b  " comes back from the model's list as "a b".
    WorkspaceRig w;
    EXPECT_EQ(workspacesOf(*w).createFolder("  a   b  ", std::nullopt, false), std::nullopt);
    EXPECT_EQ(workspacesOf(*w).folders().back().name, "a b");
    EXPECT_EQ(workspacesOf(*w).renameFolder("f1", "q1"), std::nullopt);
    EXPECT_EQ(workspacesOf(*w).folder("f1")->name, "q1");
    // No toast for a rename; a rename sheet of another workspace stays open.
    Staging::set(navigationOf(*w).sheet, SheetKind::renameFolder("f3"));
    EXPECT_EQ(workspacesOf(*w).renameFolder("f2", "Renamed"), std::nullopt);
    EXPECT_EQ(navigationOf(*w).sheet.get(), SheetKind::renameFolder("f3"));

    // A failed write is reported through the return value, like a refused name, and not as a
    // toast. The outline stays untouched as well, so expanding the new workspace must wait until
    // the store has really created it.
    WorkspaceRig failing;
    failing.store().failWrites = true;
    EXPECT_EQ(workspacesOf(*failing).createFolder("Q9", std::nullopt, false),
              "Couldn\u2019t create the workspace.");
    EXPECT_EQ(toastsOf(*failing).toast(), std::nullopt);
    EXPECT_TRUE(failing.outlines.empty());
}

// Passing a meeting ID files that meeting in the new workspace. The user is busy with the meeting
// at that moment, so the screen and the library's workspace must not change under them.
TEST(AppModelWorkspaces, CreatingFromAMeetingShowsOnlyTheMoveAndLeavesTheScreen) {
    WorkspaceRig w;
    SidebarOutlineState collapsed;
    collapsed.foldersExpanded = false;
    Staging::set(workspacesOf(*w).sidebarOutline, collapsed);
    // Staging the collapsed outline may already have reached the hook. Clearing here makes the
    // later count cover createFolder alone.
    w.outlines.clear();
    Staging::set(navigationOf(*w).sheet, SheetKind::newFolder("u1"));

    EXPECT_EQ(workspacesOf(*w).createFolder("Q9", "u1", false), std::nullopt);

    // "folder-1" is the ID the fake store gives to the first workspace created through it; the
    // seeded ones carry their own IDs.
    EXPECT_EQ(w.filedIn("u1"), "folder-1");
    // One toast is shown for two operations: the move's text stands, and the creation is not
    // announced separately.
    EXPECT_EQ(toastsOf(*w).toast(), "Moved to \u201CQ9\u201D");
    EXPECT_EQ(navigationOf(*w).screen.get(), Screen{});
    EXPECT_EQ(libraryOf(*w).libraryFolder.get(), std::nullopt);
    EXPECT_EQ(navigationOf(*w).sheet.get(), std::nullopt);
    // Opening the workspace section and expanding the new entry must arrive as a single outline
    // change. Two separate writes would give two reports and fail this check.
    ASSERT_EQ(w.outlines.size(), 1u);
    EXPECT_TRUE(w.outlines[0].foldersExpanded);
    EXPECT_EQ(w.outlines[0].expandedFolderIDs, std::set<std::string>{"folder-1"});
}

// The last argument of createFolder marks the workspace as meant for the recording. The model then
// has three places to bring in line: its own choice, the store's folder for new meetings, and the
// meeting being recorded.
TEST(AppModelWorkspaces, CreatingForRecordingFilesTheRecordedMeetingAtOnce) {
    WorkspaceRig w;
    w.record("u1");
    Staging::set(navigationOf(*w).sheet, SheetKind::of(SheetKind::Kind::newRecordingFolder));

    EXPECT_EQ(workspacesOf(*w).createFolder("Q9", std::nullopt, true), std::nullopt);

    EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::folder("folder-1"));
    EXPECT_EQ(w.store().newMeetingFolderID(), "folder-1");
    // The recorded meeting moves at once, yet silently: the toast checked next is about the
    // creation, not about a move.
    EXPECT_EQ(w.filedIn("u1"), "folder-1");
    EXPECT_EQ(toastsOf(*w).toast(), "Workspace \u201CQ9\u201D created");
    EXPECT_EQ(navigationOf(*w).screen.get(), Screen{});
    EXPECT_EQ(navigationOf(*w).sheet.get(), std::nullopt);
}

// With neither a meeting nor a recording to serve, creating ends in navigation: the library opens
// on the new, empty workspace.
TEST(AppModelWorkspaces, CreatingOtherwiseOpensTheLibraryOnIt) {
    WorkspaceRig w;
    // A smart folder is staged as the current list. It has to be cleared on the way, or it would
    // still be selected beside the new workspace.
    Staging::set(libraryOf(*w).meetingsFolder, SmartFolder(SmartFolder::Kind::starred()));
    Staging::set(navigationOf(*w).sheet, SheetKind::newFolder({}));

    EXPECT_EQ(workspacesOf(*w).createFolder(" Q9 ", std::nullopt, false), std::nullopt);

    EXPECT_EQ(toastsOf(*w).toast(), "Workspace \u201CQ9\u201D created");
    EXPECT_EQ(navigationOf(*w).screen.get(), Screen{Screen::Kind::meetings});
    EXPECT_EQ(libraryOf(*w).libraryFolder.get(), FolderScope::folder("folder-1"));
    // The search filter and the library's workspace are separate state and must change together;
    // setting just one would make the search look somewhere other than the list.
    EXPECT_EQ(searchFiltersOf(*w).folder, FolderScope::folder("folder-1"));
    EXPECT_EQ(libraryOf(*w).meetingsFolder.get(), std::nullopt);
    EXPECT_EQ(navigationOf(*w).sheet.get(), std::nullopt);
    ASSERT_EQ(w.outlines.size(), 1u);
    EXPECT_EQ(w.outlines[0].expandedFolderIDs, std::set<std::string>{"folder-1"});
}

// The number in the toast comes from the meetings the library shows, not from the rows in the
// store, so it matches what the user saw before deleting.
TEST(AppModelWorkspaces, DeletingCountsTheLibrarysMeetingsInIt) {
    struct Case {
        std::vector<std::string> filed;
        std::string toast;
    };
    // Covers the three wordings: no count at all for zero, the singular for one and the plural for
    // more. As m2 is in f3 each time but hidden, the first case deletes a workspace that holds one
    // stored meeting and still mentions none.
    const Case cases[] = {
        {{}, "Workspace \u201CQ3\u201D deleted"},
        {{"u1"}, "Workspace \u201CQ3\u201D deleted \u00B7 1 meeting moved to Unfiled"},
        {{"u1", "m1", "m3"}, "Workspace \u201CQ3\u201D deleted \u00B7 3 meetings moved to Unfiled"},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        // Files the meetings through the store directly, so no move toast from the model precedes
        // the one under test.
        for (const auto& id : c.filed) w.store().moveMeeting(id, "f3");
        // Hidden by a pending swipe deletion: not the library's, not counted.
        w.store().moveMeeting("m2", "f3");
        Staging::set(libraryOf(*w).pendingMeetingDeletions, std::set<std::string>{"m2"});
        workspacesOf(*w).deleteFolder("f3");
        EXPECT_EQ(toastsOf(*w).toast(), c.toast);
        // The toast offers no undo, so nothing may suggest that the deletion can be taken back
        // from there.
        EXPECT_EQ(toastsOf(*w).toastUndo(), nullptr);
        for (const auto& id : c.filed) EXPECT_EQ(workspacesOf(*w).folderID(id), std::nullopt) << id;
    }
}

// Deletion has to reach each piece of state that can hold a workspace ID: the library, the search
// filter, Ask, the recording choice, the store's folder for new meetings, the outline and the open
// sheet. A new place that stores such an ID belongs in this test too.
TEST(AppModelWorkspaces, DeletingLetsEveryChoiceThatNamedItGo) {
    WorkspaceRig w;
    // Going through the model rather than staging sets the library's workspace and the search
    // filter together, as a click would.
    workspacesOf(*w).selectLibraryFolder(FolderScope::folder("f1"));
    Staging::set(askOf(*w).askFolderID, "f1");
    Staging::set(libraryOf(*w).recordingFolderChoice, FolderScope::folder("f1"));
    workspacesOf(*w).setRecordingFolder("f1");
    SidebarOutlineState outline;
    outline.expandedFolderIDs = {"f1", "f2"};
    outline.meetingOrder["f1"] = {"m2", "m1"};
    Staging::set(workspacesOf(*w).sidebarOutline, outline);
    Staging::set(navigationOf(*w).sheet, SheetKind::deleteFolder("f1"));

    workspacesOf(*w).deleteFolder("f1");

    // The library goes to unfiled, not to all meetings, because that is where the meetings of the
    // deleted workspace now are.
    EXPECT_EQ(libraryOf(*w).libraryFolder.get(), FolderScope::unfiled());
    EXPECT_EQ(searchFiltersOf(*w).folder, FolderScope::unfiled());
    EXPECT_EQ(askOf(*w).askFolderID.get(), std::nullopt);
    // Idle: new recordings follow the library again.
    EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), std::nullopt);
    EXPECT_EQ(w.store().newMeetingFolderID(), std::nullopt);
    EXPECT_EQ(navigationOf(*w).sheet.get(), std::nullopt);
    // Just the deleted ID leaves the expanded set; f2 stays open. The saved meeting order under f1
    // is kept even so, as the next check shows.
    EXPECT_EQ(workspacesOf(*w).sidebarOutline.get().expandedFolderIDs, std::set<std::string>{"f2"});
    EXPECT_EQ(workspacesOf(*w).sidebarOutline.get().meetingOrder.at("f1"),
              (std::vector<std::string>{"m2", "m1"}));

    // The search filter follows the library's new workspace, whatever it is.
    WorkspaceRig other;
    ContractKit::AppModelTesting::stageSearchFilters(
        *other, SearchFilters{.folder = FolderScope::folder("f2")});
    Staging::set(navigationOf(*other).sheet, SheetKind::renameFolder("f3"));
    workspacesOf(*other).deleteFolder("f2");
    EXPECT_EQ(libraryOf(*other).libraryFolder.get(), std::nullopt);
    EXPECT_EQ(searchFiltersOf(*other).folder, std::nullopt);
    // The open sheet is about f3, so deleting f2 must not close it.
    EXPECT_EQ(navigationOf(*other).sheet.get(), SheetKind::renameFolder("f3"));
}

// While a recording runs, the choice becomes an explicit unfiled instead of being cleared.
// Cleared, it would fall back to the library's workspace, and a click in the sidebar could
// redirect the running recording.
TEST(AppModelWorkspaces, DeletingTheRecordingWorkspaceLeavesTheRecordingUnfiledUntilCompletion) {
    WorkspaceRig w;
    w.record("m1");
    workspacesOf(*w).setRecordingFolder("f1");
    workspacesOf(*w).deleteFolder("f1");
    EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::unfiled());
    EXPECT_EQ(workspacesOf(*w).folderID("m1"), std::nullopt);
    // Pinned to unfiled: the library's workspace no longer decides.
    workspacesOf(*w).selectLibraryFolder(FolderScope::folder("f2"));
    EXPECT_EQ(workspacesOf(*w).recordingFolderID(), std::nullopt);
    // As the completion does.
    Staging::set(libraryOf(*w).recordingFolderChoice, std::nullopt);
    EXPECT_EQ(workspacesOf(*w).recordingFolderID(), "f2");
}

// The workspace can vanish while its confirmation is open. Confirming must then still close the
// sheet, but without a store call, a toast or an outline change.
TEST(AppModelWorkspaces, DeletingAMissingWorkspaceOnlyClosesTheSheet) {
    WorkspaceRig w;
    Staging::set(navigationOf(*w).sheet, SheetKind::deleteFolder("zz"));
    workspacesOf(*w).deleteFolder("zz");
    EXPECT_EQ(navigationOf(*w).sheet.get(), std::nullopt);
    EXPECT_TRUE(w.store().folderCalls.empty());
    EXPECT_EQ(toastsOf(*w).toast(), std::nullopt);
    EXPECT_TRUE(w.outlines.empty());
}

TEST(AppModelWorkspaces, MovesThatChangeNothingCallNothingAndSayNothing) {
    struct Case {
        const char* what;
        std::string meeting;
        std::optional<std::string> target;
        std::vector<std::string> calls;
        std::optional<std::string> toast;
    };
    // A move is compared with where the model sees the meeting, not with the raw ID. So g1, filed
    // in a workspace that is gone, already counts as unfiled and moving it there does nothing,
    // while moving it to f2 is a real move. In the expected calls "-" stands for no workspace.
    const Case cases[] = {
        {"into the workspace it is in", "m1", "f1", {}, {}},
        {"unfiled to unfiled", "u1", {}, {}, {}},
        {"from a workspace that is gone to unfiled", "g1", {}, {}, {}},
        {"to a workspace that does not exist", "m1", "zz", {}, {}},
        {"a meeting that does not exist", "zz", "f1", {}, {}},
        {"to unfiled", "m1", {}, {"move m1 -"}, "Moved to Unfiled"},
        {"to another workspace", "u1", "f3", {"move u1 f3"}, "Moved to \u201CQ3\u201D"},
        {"from a workspace that is gone", "g1", "f2", {"move g1 f2"}, "Moved to \u201CPlan\u201D"},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        workspacesOf(*w).moveMeeting(c.meeting, c.target);
        EXPECT_EQ(w.store().folderCalls, c.calls) << c.what;
        EXPECT_EQ(toastsOf(*w).toast(), c.toast) << c.what;
        // Looks in the store just for real moves. For the refused ones the lookup makes no sense:
        // the meeting "zz" does not exist, and filedIn dereferences what it finds.
        if (!c.calls.empty()) {
            EXPECT_EQ(w.filedIn(c.meeting), c.target) << c.what;
        }
    }
}

// The store only logs a failed write: the meeting left where it was is
// told as a failure, never as moved.
TEST(AppModelWorkspaces, AMoveTheStoreFailsSaysSo) {
    // Both kinds of target are tried because their success texts differ; the failure text is the
    // same for a workspace and for unfiled.
    for (const std::optional<std::string>& target :
         {std::optional<std::string>("f3"), std::optional<std::string>()}) {
        WorkspaceRig w;
        w.store().failWrites = true;
        workspacesOf(*w).moveMeeting("m1", target);
        EXPECT_EQ(w.filedIn("m1"), "f1");
        EXPECT_EQ(toastsOf(*w).toast(), "Couldn\u2019t move the meeting");
        EXPECT_EQ(toastsOf(*w).toastKind(), ToastKind::failure);
    }
}

// Moving the recorded meeting states where the recording belongs, so the choice is set even if the
// meeting is already there. A paused recording counts the same as a running one.
TEST(AppModelWorkspaces, MovingTheRecordedMeetingMovesTheRecordingChoiceEvenInPlace) {
    for (const bool paused : {false, true}) {
        WorkspaceRig w;
        w.record("m1");
        if (paused) w.rig.live->pause();
        workspacesOf(*w).moveMeeting("m1", "f1");
        EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::folder("f1"));
        // The store is told the folder for new meetings but gets no move call, as m1 is in f1
        // already. That is also why no toast follows.
        EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"newMeetingFolder f1"});
        EXPECT_EQ(toastsOf(*w).toast(), std::nullopt);

        workspacesOf(*w).moveMeeting("m1", std::nullopt);
        // Moving to unfiled stores the unfiled scope, not an empty choice; an empty one would mean
        // following the library.
        EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::unfiled());
        EXPECT_EQ(w.store().newMeetingFolderID(), std::nullopt);
        EXPECT_EQ(toastsOf(*w).toast(), "Moved to Unfiled");
    }
    // Another meeting, or no recording, leaves the choice alone.
    WorkspaceRig w;
    w.record("m1");
    workspacesOf(*w).moveMeeting("u1", "f2");
    EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), std::nullopt);
    // The session names m1 but was not started. The name alone must not be taken for a recording,
    // since the session can still name a meeting when it is idle.
    WorkspaceRig idle;
    idle.rig.live->setRecordedMeetingID("m1");
    workspacesOf(*idle).moveMeeting("m1", "f2");
    EXPECT_EQ(libraryOf(*idle).recordingFolderChoice.get(), std::nullopt);
}

TEST(AppModelWorkspaces, DropsAreTakenOnlyForAKnownMeetingOnAnExistingTarget) {
    struct Case {
        const char* what;
        std::string dragged;
        std::optional<std::string> target;
        // Whether the drop was accepted, which is not the same as moved: a drop on the meeting's
        // own workspace is taken without any store call.
        bool taken;
        std::vector<std::string> calls;
        std::optional<std::string> toast;
    };
    // The dragged text must carry the "orvo-meeting:" prefix followed by the ID of a known
    // meeting, and the target must exist or be empty for unfiled. The bare ID "u1" is refused
    // although that meeting exists.
    const Case cases[] = {
        {"no prefix", "u1", "f1", false, {}, {}},
        {"another kind of drag", "orvo-speaker:s1", "f1", false, {}, {}},
        {"prefix alone", "orvo-meeting:", "f1", false, {}, {}},
        {"unknown meeting", "orvo-meeting:zz", "f1", false, {}, {}},
        {"deleted workspace", "orvo-meeting:u1", "gone", false, {}, {}},
        {"its own workspace", "orvo-meeting:m1", "f1", true, {}, {}},
        {"another workspace",
         "orvo-meeting:u1",
         "f2",
         true,
         {"move u1 f2"},
         "Moved to \u201CPlan\u201D"},
        {"unfiled", "orvo-meeting:m3", {}, true, {"move m3 -"}, "Moved to Unfiled"},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        // Both sections start collapsed so that the checks below can tell which one the drop
        // opened.
        SidebarOutlineState collapsed;
        collapsed.meetingsExpanded = false;
        collapsed.foldersExpanded = false;
        Staging::set(workspacesOf(*w).sidebarOutline, collapsed);
        w.outlines.clear();

        EXPECT_EQ(workspacesOf(*w).dropMeeting(c.dragged, c.target), c.taken) << c.what;
        EXPECT_EQ(w.store().folderCalls, c.calls) << c.what;
        EXPECT_EQ(toastsOf(*w).toast(), c.toast) << c.what;
        const SidebarOutlineState& outline = workspacesOf(*w).sidebarOutline.get();
        // A refused drop must leave the outline equal to what was staged and report no change, so
        // that a stray drag doesn't rearrange the sidebar.
        if (!c.taken) {
            EXPECT_EQ(outline, collapsed) << c.what;
            EXPECT_TRUE(w.outlines.empty()) << c.what;
        } else if (c.target) {
            // A taken drop reveals its target: the workspace section opens and the target is
            // expanded, in one report. This holds for m1 dropped on f1 too, where nothing is
            // moved.
            EXPECT_TRUE(outline.foldersExpanded) << c.what;
            EXPECT_FALSE(outline.meetingsExpanded) << c.what;
            EXPECT_EQ(outline.expandedFolderIDs, std::set<std::string>{*c.target}) << c.what;
            EXPECT_EQ(w.outlines.size(), 1u) << c.what;
        } else {
            // Unfiled meetings are listed in the meetings section, so that one opens and the
            // workspaces stay collapsed.
            EXPECT_TRUE(outline.meetingsExpanded) << c.what;
            EXPECT_FALSE(outline.foldersExpanded) << c.what;
        }
    }

    WorkspaceRig w;
    // One usable text is enough for the whole drop to be taken. The first two are refused, for the
    // missing prefix and the unknown meeting, and must not stop the third.
    EXPECT_TRUE(workspacesOf(*w).dropMeetings({"u1", "orvo-meeting:zz", "orvo-meeting:u1"}, "f3"));
    EXPECT_EQ(w.filedIn("u1"), "f3");
    // Every text is handled, also after one was taken.
    EXPECT_TRUE(workspacesOf(*w).dropMeetings({"orvo-meeting:m1", "orvo-meeting:m3"}, "f3"));
    EXPECT_EQ(w.filedIn("m1"), "f3");
    EXPECT_EQ(w.filedIn("m3"), "f3");
    // With nothing usable, or nothing at all, the drop is refused.
    EXPECT_FALSE(workspacesOf(*w).dropMeetings({"u1", "orvo-meeting:zz"}, "f3"));
    EXPECT_FALSE(workspacesOf(*w).dropMeetings({}, "f3"));
}

TEST(AppModelWorkspaces, WorkspacesMoveBySwappingWithinTheList) {
    struct Case {
        std::string id;
        // Distance in list positions, negative towards the top. The target position must lie
        // inside the list.
        std::int64_t offset;
        bool can;
        std::vector<std::string> order;  // after moveFolder; empty: no store call
    };
    // The two entries trade places and those between stay put: f1 by 2 in f1, f2, f3 gives f3, f2,
    // f1, where sliding would give f2, f3, f1. An offset of 0 is allowed for a known workspace and
    // still sends the unchanged order to the store.
    const Case cases[] = {
        {"f1", -1, false, {}},
        {"f3", 1, false, {}},
        {"f1", 1, true, {"f2", "f1", "f3"}},
        {"f3", -1, true, {"f1", "f3", "f2"}},
        {"f1", 2, true, {"f3", "f2", "f1"}},
        {"f3", -2, true, {"f3", "f2", "f1"}},
        {"f1", 3, false, {}},
        {"f2", 0, true, {"f1", "f2", "f3"}},
        {"zz", 1, false, {}},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        const std::string what = c.id + " by " + std::to_string(c.offset);
        EXPECT_EQ(workspacesOf(*w).canMoveFolder(c.id, c.offset), c.can) << what;
        // Called even if canMoveFolder said no, because moveFolder must refuse by itself rather
        // than rely on the caller having asked.
        workspacesOf(*w).moveFolder(c.id, c.offset);
        if (c.order.empty()) {
            EXPECT_TRUE(w.store().folderCalls.empty()) << what;
            continue;
        }
        std::string joined;
        for (const auto& id : c.order) joined += (joined.empty() ? "" : ",") + id;
        // The store receives the complete list of IDs in the new order, in one call, and not just
        // the pair that was swapped.
        EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"reorder " + joined}) << what;
        std::vector<std::string> now;
        for (const auto& f : workspacesOf(*w).folders()) now.push_back(f.id);
        EXPECT_EQ(now, c.order) << what;
    }
    // An offset of 0 isn't enough by itself: the ID must be found, and this rig was given no
    // workspaces.
    AppModelTesting empty;
    EXPECT_FALSE(workspacesOf(*empty).canMoveFolder("f1", 0));
}

TEST(AppModelWorkspaces, TheRecordingWorkspaceFollowsTheChoiceElseTheLibrarysWorkspace) {
    struct Case {
        const char* what;
        std::optional<FolderScope> choice;
        std::optional<FolderScope> library;
        std::optional<std::string> expected;
    };
    // A set choice wins even when it leads to no workspace. With the choice on "gone" and the
    // library on f2 the answer is unfiled, not f2; falling back would file a recording where
    // nobody asked for it.
    const Case cases[] = {
        {"no choice, all meetings", {}, {}, {}},
        {"no choice, unfiled", {}, FolderScope::unfiled(), {}},
        {"no choice, a workspace", {}, FolderScope::folder("f2"), "f2"},
        {"no choice, a workspace that is gone", {}, FolderScope::folder("gone"), {}},
        {"unfiled over the library", FolderScope::unfiled(), FolderScope::folder("f2"), {}},
        {"a workspace", FolderScope::folder("f3"), FolderScope::folder("f2"), "f3"},
        {"a workspace that is gone", FolderScope::folder("gone"), FolderScope::folder("f2"), {}},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        Staging::set(libraryOf(*w).recordingFolderChoice, c.choice);
        Staging::set(libraryOf(*w).libraryFolder, c.library);
        EXPECT_EQ(workspacesOf(*w).recordingFolderID(), c.expected) << c.what;
    }
}

// The same call has two effects depending on the session: idle, it sets the choice and tells the
// store; while recording, it also moves the recorded meeting, without a toast.
TEST(AppModelWorkspaces, ChoosingTheRecordingWorkspaceTellsTheStoreAndMovesTheRecording) {
    WorkspaceRig w;
    workspacesOf(*w).setRecordingFolder("f2");
    EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::folder("f2"));
    EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"newMeetingFolder f2"});

    w.record("m1");
    // No workspace here means unfiled on purpose, so the choice becomes the unfiled scope and the
    // library's workspace is not consulted.
    workspacesOf(*w).setRecordingFolder(std::nullopt);
    EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::unfiled());
    EXPECT_EQ(w.filedIn("m1"), std::nullopt);
    EXPECT_EQ(toastsOf(*w).toast(), std::nullopt);
    // Already in place: no move.
    w.store().folderCalls.clear();
    // Applying again repeats the folder for new meetings to the store but skips the move, as m1 is
    // already unfiled.
    workspacesOf(*w).applyRecordingFolder();
    EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"newMeetingFolder -"});
}

// A recording started with no workspace chosen goes unfiled. Only a meeting
// its start made is filed so: the meeting the session named before it
// started stays where it is, be it the last recording's or the demo
// session's own, which it names throughout.
TEST(AppModelWorkspaces, StartingARecordingFilesOnlyTheMeetingItsStartMade) {
    struct Case {
        const char* what;
        // The meeting the session names before the start, compared with the one it names
        // afterwards to find out whether the start made a new one.
        std::optional<std::string> namedBefore;
        std::optional<std::string> namedOnStart;
        std::optional<std::string> m1In;
        std::optional<std::string> m3In;
    };
    // In the first two cases the session names m1 before and after, so m1 stays in f1. In the
    // third the name changes from m1 to m3, so m3 leaves f2 for unfiled and m1 is not touched.
    const Case cases[] = {
        {"the last recording's meeting", "m1", {}, "f1", "f2"},
        {"the demo session's own meeting", "m1", "m1", "f1", "f2"},
        {"a meeting the start made", "m1", "m3", "f1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkspaceRig w;
        w.rig.live->setSpeechModels(SpeechModelState::ready());
        w.rig.live->setRecordedMeetingID(c.namedBefore);
        w.rig.live->meetingOnStart = c.namedOnStart;
        recordingOf(*w).startRecording(RecordingTrigger::manual);
        // A start that was refused would also leave the meetings where they are, so the filing
        // checks mean something only once recording is active.
        ASSERT_TRUE(recordingOf(*w).isRecordingActive());
        EXPECT_EQ(libraryOf(*w).recordingFolderChoice.get(), FolderScope::unfiled());
        EXPECT_EQ(w.filedIn("m1"), c.m1In);
        EXPECT_EQ(w.filedIn("m3"), c.m3In);
    }
}

TEST(AppModelWorkspaces, LabelsLookupsAndSheetsOfWorkspaces) {
    WorkspaceRig w;
    EXPECT_EQ(workspacesOf(*w).folderLabel(std::nullopt), "All meetings");
    EXPECT_EQ(workspacesOf(*w).folderLabel(FolderScope::unfiled()), "Unfiled");
    EXPECT_EQ(workspacesOf(*w).folderLabel(FolderScope::folder("f2")), "Plan");
    // A scope whose workspace is gone is labelled like unfiled, in line with folderID for g1
    // below.
    EXPECT_EQ(workspacesOf(*w).folderLabel(FolderScope::folder("gone")), "Unfiled");
    EXPECT_EQ(workspacesOf(*w).folder(std::string()), std::nullopt);
    EXPECT_EQ(workspacesOf(*w).folderID("m1"), "f1");
    EXPECT_EQ(workspacesOf(*w).folderID("g1"), std::nullopt);
    // Two, as g1 is counted along with u1: its workspace no longer exists.
    EXPECT_EQ(workspacesOf(*w).folderCounts().count(FolderScope::unfiled()), 2);

    // Requests for an unknown workspace open no sheet, so a stale sidebar entry can't ask about
    // something that isn't there.
    workspacesOf(*w).requestRenameFolder("zz");
    workspacesOf(*w).requestDeleteFolder("zz");
    EXPECT_EQ(navigationOf(*w).sheet.get(), std::nullopt);
    workspacesOf(*w).requestDeleteFolder("f2");
    EXPECT_EQ(navigationOf(*w).sheet.get(), SheetKind::deleteFolder("f2"));
    workspacesOf(*w).requestNewFolder("m1");
    EXPECT_EQ(navigationOf(*w).sheet.get(), SheetKind::newFolder("m1"));
    // The meeting is part of the sheet's identity. If equality ignored it, a sheet opened to file
    // m1 would look the same as a plain new workspace sheet.
    EXPECT_NE(navigationOf(*w).sheet.get(), SheetKind::newFolder(std::nullopt));

    Staging::set(libraryOf(*w).meetingsFolder, SmartFolder(SmartFolder::Kind::starred()));
    // Opening has to drop the smart folder, set the search filter and switch the screen, all in
    // one call.
    workspacesOf(*w).openLibraryFolder(FolderScope::unfiled());
    EXPECT_EQ(libraryOf(*w).meetingsFolder.get(), std::nullopt);
    EXPECT_EQ(searchFiltersOf(*w).folder, FolderScope::unfiled());
    EXPECT_EQ(navigationOf(*w).screen.get(), Screen{Screen::Kind::meetings});
}

TEST(AppModelWorkspaces, AskingAcrossAWorkspaceOpensAskOnIt) {
    WorkspaceRig w;
    // Staged on, so the check below proves that asking in one workspace turns it off. The unknown
    // workspace first must change nothing.
    Staging::set(askOf(*w).askAllMeetings, true);
    workspacesOf(*w).askAcrossFolder("zz");
    EXPECT_EQ(askOf(*w).askFolderID.get(), std::nullopt);
    EXPECT_EQ(navigationOf(*w).screen.get(), Screen{});

    workspacesOf(*w).askAcrossFolder("f2");
    EXPECT_EQ(askOf(*w).askFolderID.get(), "f2");
    EXPECT_FALSE(askOf(*w).askAllMeetings.get());
    EXPECT_FALSE(askOf(*w).askHasAnswer.get());
    EXPECT_EQ(navigationOf(*w).screen.get(), Screen{Screen::Kind::ask});

    WorkspaceRig talking;
    // An existing conversation is kept and shown when Ask opens from a workspace; without turns,
    // as above, there is no answer to show.
    Staging::set(askOf(*talking).askTurns,
                 std::vector<AskTurn>{{1, "What next?", AskScope::allMeetings()}});
    workspacesOf(*talking).askAcrossFolder("f2");
    EXPECT_TRUE(askOf(*talking).askHasAnswer.get());
}
