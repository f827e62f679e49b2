// Workspace operations on the application model over the kit's fakes: name
// checks, what creating and deleting change and say, moves and drops, the
// workspace order and the recording's workspace.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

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
        rig->hooks.onSidebarOutlineChange = [this](const SidebarOutlineState& s) {
            outlines.push_back(s);
        };
    }

    AppModel& operator*() const { return *rig.model; }
    AppModel* operator->() const { return rig.model.get(); }
    ContractKit::FakeWorkspaceStore& store() const { return *rig.store; }

    std::optional<std::string> filedIn(const std::string& meetingID) const {
        return rig.store->meeting(meetingID)->folderID;
    }
    void record(const std::string& meetingID) {
        rig.live->start();
        rig.live->setRecordedMeetingID(meetingID);
    }
};

}  // namespace

TEST(AppModelWorkspaces, NamesAreCheckedBeforeTheStoreSeesThemAsTyped) {
    struct Case {
        const char* what;
        std::optional<std::string> renaming;  // else create
        std::string name;
        std::optional<std::string> problem;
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
        Staging::set(w->navigation().sheet,
                     c.renaming ? SheetKind::renameFolder(*c.renaming) : SheetKind::newFolder({}));
        const auto result = c.renaming ? w->workspaces().renameFolder(*c.renaming, c.name)
                                       : w->workspaces().createFolder(c.name, std::nullopt, false);
        EXPECT_EQ(result, c.problem) << c.what;
        EXPECT_EQ(w.store().folderCalls, c.calls) << c.what;
        // A refused name leaves the sheet open; a done one closes it.
        EXPECT_EQ(w->navigation().sheet.get().has_value(), c.problem.has_value()) << c.what;
    }

    WorkspaceRig w;
    EXPECT_EQ(w->workspaces().createFolder("  a   b  ", std::nullopt, false), std::nullopt);
    EXPECT_EQ(w->workspaces().folders().back().name, "a b");
    EXPECT_EQ(w->workspaces().renameFolder("f1", "q1"), std::nullopt);
    EXPECT_EQ(w->workspaces().folder("f1")->name, "q1");
    // No toast for a rename; a rename sheet of another workspace stays open.
    Staging::set(w->navigation().sheet, SheetKind::renameFolder("f3"));
    EXPECT_EQ(w->workspaces().renameFolder("f2", "Renamed"), std::nullopt);
    EXPECT_EQ(w->navigation().sheet.get(), SheetKind::renameFolder("f3"));

    WorkspaceRig failing;
    failing.store().failWrites = true;
    EXPECT_EQ(failing->workspaces().createFolder("Q9", std::nullopt, false),
              "Couldn\u2019t create the workspace.");
    EXPECT_EQ(failing->toasts().toast(), std::nullopt);
    EXPECT_TRUE(failing.outlines.empty());
}

TEST(AppModelWorkspaces, CreatingFromAMeetingShowsOnlyTheMoveAndLeavesTheScreen) {
    WorkspaceRig w;
    SidebarOutlineState collapsed;
    collapsed.foldersExpanded = false;
    Staging::set(w->workspaces().sidebarOutline, collapsed);
    w.outlines.clear();
    Staging::set(w->navigation().sheet, SheetKind::newFolder("u1"));

    EXPECT_EQ(w->workspaces().createFolder("Q9", "u1", false), std::nullopt);

    EXPECT_EQ(w.filedIn("u1"), "folder-1");
    EXPECT_EQ(w->toasts().toast(), "Moved to \u201CQ9\u201D");
    EXPECT_EQ(w->navigation().screen.get(), Screen{});
    EXPECT_EQ(w->library().libraryFolder.get(), std::nullopt);
    EXPECT_EQ(w->navigation().sheet.get(), std::nullopt);
    ASSERT_EQ(w.outlines.size(), 1u);
    EXPECT_TRUE(w.outlines[0].foldersExpanded);
    EXPECT_EQ(w.outlines[0].expandedFolderIDs, std::set<std::string>{"folder-1"});
}

TEST(AppModelWorkspaces, CreatingForRecordingFilesTheRecordedMeetingAtOnce) {
    WorkspaceRig w;
    w.record("u1");
    Staging::set(w->navigation().sheet, SheetKind::of(SheetKind::Kind::newRecordingFolder));

    EXPECT_EQ(w->workspaces().createFolder("Q9", std::nullopt, true), std::nullopt);

    EXPECT_EQ(w->library().recordingFolderChoice.get(), FolderScope::folder("folder-1"));
    EXPECT_EQ(w.store().newMeetingFolderID(), "folder-1");
    EXPECT_EQ(w.filedIn("u1"), "folder-1");
    EXPECT_EQ(w->toasts().toast(), "Workspace \u201CQ9\u201D created");
    EXPECT_EQ(w->navigation().screen.get(), Screen{});
    EXPECT_EQ(w->navigation().sheet.get(), std::nullopt);
}

TEST(AppModelWorkspaces, CreatingOtherwiseOpensTheLibraryOnIt) {
    WorkspaceRig w;
    Staging::set(w->library().meetingsFolder, SmartFolder(SmartFolder::Kind::starred()));
    Staging::set(w->navigation().sheet, SheetKind::newFolder({}));

    EXPECT_EQ(w->workspaces().createFolder(" Q9 ", std::nullopt, false), std::nullopt);

    EXPECT_EQ(w->toasts().toast(), "Workspace \u201CQ9\u201D created");
    EXPECT_EQ(w->navigation().screen.get(), Screen{Screen::Kind::meetings});
    EXPECT_EQ(w->library().libraryFolder.get(), FolderScope::folder("folder-1"));
    EXPECT_EQ(w->searchFilters.get().folder, FolderScope::folder("folder-1"));
    EXPECT_EQ(w->library().meetingsFolder.get(), std::nullopt);
    EXPECT_EQ(w->navigation().sheet.get(), std::nullopt);
    ASSERT_EQ(w.outlines.size(), 1u);
    EXPECT_EQ(w.outlines[0].expandedFolderIDs, std::set<std::string>{"folder-1"});
}

TEST(AppModelWorkspaces, DeletingCountsTheLibrarysMeetingsInIt) {
    struct Case {
        std::vector<std::string> filed;
        std::string toast;
    };
    const Case cases[] = {
        {{}, "Workspace \u201CQ3\u201D deleted"},
        {{"u1"}, "Workspace \u201CQ3\u201D deleted \u00B7 1 meeting moved to Unfiled"},
        {{"u1", "m1", "m3"}, "Workspace \u201CQ3\u201D deleted \u00B7 3 meetings moved to Unfiled"},
    };
    for (const auto& c : cases) {
        WorkspaceRig w;
        for (const auto& id : c.filed) w.store().moveMeeting(id, "f3");
        // Hidden by a pending swipe deletion: not the library's, not counted.
        w.store().moveMeeting("m2", "f3");
        Staging::set(w->library().pendingMeetingDeletions, std::set<std::string>{"m2"});
        w->workspaces().deleteFolder("f3");
        EXPECT_EQ(w->toasts().toast(), c.toast);
        EXPECT_EQ(w->toasts().toastUndo(), nullptr);
        for (const auto& id : c.filed) EXPECT_EQ(w->workspaces().folderID(id), std::nullopt) << id;
    }
}

TEST(AppModelWorkspaces, DeletingLetsEveryChoiceThatNamedItGo) {
    WorkspaceRig w;
    w->workspaces().selectLibraryFolder(FolderScope::folder("f1"));
    Staging::set(w->ask().askFolderID, "f1");
    Staging::set(w->library().recordingFolderChoice, FolderScope::folder("f1"));
    w->workspaces().setRecordingFolder("f1");
    SidebarOutlineState outline;
    outline.expandedFolderIDs = {"f1", "f2"};
    outline.meetingOrder["f1"] = {"m2", "m1"};
    Staging::set(w->workspaces().sidebarOutline, outline);
    Staging::set(w->navigation().sheet, SheetKind::deleteFolder("f1"));

    w->workspaces().deleteFolder("f1");

    EXPECT_EQ(w->library().libraryFolder.get(), FolderScope::unfiled());
    EXPECT_EQ(w->searchFilters.get().folder, FolderScope::unfiled());
    EXPECT_EQ(w->ask().askFolderID.get(), std::nullopt);
    // Idle: new recordings follow the library again.
    EXPECT_EQ(w->library().recordingFolderChoice.get(), std::nullopt);
    EXPECT_EQ(w.store().newMeetingFolderID(), std::nullopt);
    EXPECT_EQ(w->navigation().sheet.get(), std::nullopt);
    EXPECT_EQ(w->workspaces().sidebarOutline.get().expandedFolderIDs, std::set<std::string>{"f2"});
    EXPECT_EQ(w->workspaces().sidebarOutline.get().meetingOrder.at("f1"),
              (std::vector<std::string>{"m2", "m1"}));

    // The search filter follows the library's new workspace, whatever it is.
    WorkspaceRig other;
    Staging::set(other->searchFilters, SearchFilters{.folder = FolderScope::folder("f2")});
    Staging::set(other->navigation().sheet, SheetKind::renameFolder("f3"));
    other->workspaces().deleteFolder("f2");
    EXPECT_EQ(other->library().libraryFolder.get(), std::nullopt);
    EXPECT_EQ(other->searchFilters.get().folder, std::nullopt);
    EXPECT_EQ(other->navigation().sheet.get(), SheetKind::renameFolder("f3"));
}

TEST(AppModelWorkspaces, DeletingTheRecordingWorkspaceLeavesTheRecordingUnfiledUntilCompletion) {
    WorkspaceRig w;
    w.record("m1");
    w->workspaces().setRecordingFolder("f1");
    w->workspaces().deleteFolder("f1");
    EXPECT_EQ(w->library().recordingFolderChoice.get(), FolderScope::unfiled());
    EXPECT_EQ(w->workspaces().folderID("m1"), std::nullopt);
    // Pinned to unfiled: the library's workspace no longer decides.
    w->workspaces().selectLibraryFolder(FolderScope::folder("f2"));
    EXPECT_EQ(w->workspaces().recordingFolderID(), std::nullopt);
    // As the completion does.
    Staging::set(w->library().recordingFolderChoice, std::nullopt);
    EXPECT_EQ(w->workspaces().recordingFolderID(), "f2");
}

TEST(AppModelWorkspaces, DeletingAMissingWorkspaceOnlyClosesTheSheet) {
    WorkspaceRig w;
    Staging::set(w->navigation().sheet, SheetKind::deleteFolder("zz"));
    w->workspaces().deleteFolder("zz");
    EXPECT_EQ(w->navigation().sheet.get(), std::nullopt);
    EXPECT_TRUE(w.store().folderCalls.empty());
    EXPECT_EQ(w->toasts().toast(), std::nullopt);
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
        w->workspaces().moveMeeting(c.meeting, c.target);
        EXPECT_EQ(w.store().folderCalls, c.calls) << c.what;
        EXPECT_EQ(w->toasts().toast(), c.toast) << c.what;
        if (!c.calls.empty()) {
            EXPECT_EQ(w.filedIn(c.meeting), c.target) << c.what;
        }
    }
}

TEST(AppModelWorkspaces, MovingTheRecordedMeetingMovesTheRecordingChoiceEvenInPlace) {
    for (const bool paused : {false, true}) {
        WorkspaceRig w;
        w.record("m1");
        if (paused) w.rig.live->pause();
        w->workspaces().moveMeeting("m1", "f1");
        EXPECT_EQ(w->library().recordingFolderChoice.get(), FolderScope::folder("f1"));
        EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"newMeetingFolder f1"});
        EXPECT_EQ(w->toasts().toast(), std::nullopt);

        w->workspaces().moveMeeting("m1", std::nullopt);
        EXPECT_EQ(w->library().recordingFolderChoice.get(), FolderScope::unfiled());
        EXPECT_EQ(w.store().newMeetingFolderID(), std::nullopt);
        EXPECT_EQ(w->toasts().toast(), "Moved to Unfiled");
    }
    // Another meeting, or no recording, leaves the choice alone.
    WorkspaceRig w;
    w.record("m1");
    w->workspaces().moveMeeting("u1", "f2");
    EXPECT_EQ(w->library().recordingFolderChoice.get(), std::nullopt);
    WorkspaceRig idle;
    idle.rig.live->setRecordedMeetingID("m1");
    idle->workspaces().moveMeeting("m1", "f2");
    EXPECT_EQ(idle->library().recordingFolderChoice.get(), std::nullopt);
}

TEST(AppModelWorkspaces, DropsAreTakenOnlyForAKnownMeetingOnAnExistingTarget) {
    struct Case {
        const char* what;
        std::string dragged;
        std::optional<std::string> target;
        bool taken;
        std::vector<std::string> calls;
        std::optional<std::string> toast;
    };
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
        SidebarOutlineState collapsed;
        collapsed.meetingsExpanded = false;
        collapsed.foldersExpanded = false;
        Staging::set(w->workspaces().sidebarOutline, collapsed);
        w.outlines.clear();

        EXPECT_EQ(w->workspaces().dropMeeting(c.dragged, c.target), c.taken) << c.what;
        EXPECT_EQ(w.store().folderCalls, c.calls) << c.what;
        EXPECT_EQ(w->toasts().toast(), c.toast) << c.what;
        const SidebarOutlineState& outline = w->workspaces().sidebarOutline.get();
        if (!c.taken) {
            EXPECT_EQ(outline, collapsed) << c.what;
            EXPECT_TRUE(w.outlines.empty()) << c.what;
        } else if (c.target) {
            EXPECT_TRUE(outline.foldersExpanded) << c.what;
            EXPECT_FALSE(outline.meetingsExpanded) << c.what;
            EXPECT_EQ(outline.expandedFolderIDs, std::set<std::string>{*c.target}) << c.what;
            EXPECT_EQ(w.outlines.size(), 1u) << c.what;
        } else {
            EXPECT_TRUE(outline.meetingsExpanded) << c.what;
            EXPECT_FALSE(outline.foldersExpanded) << c.what;
        }
    }

    WorkspaceRig w;
    EXPECT_TRUE(w->workspaces().dropMeetings({"u1", "orvo-meeting:zz", "orvo-meeting:u1"}, "f3"));
    EXPECT_EQ(w.filedIn("u1"), "f3");
    // Every text is handled, also after one was taken.
    EXPECT_TRUE(w->workspaces().dropMeetings({"orvo-meeting:m1", "orvo-meeting:m3"}, "f3"));
    EXPECT_EQ(w.filedIn("m1"), "f3");
    EXPECT_EQ(w.filedIn("m3"), "f3");
    EXPECT_FALSE(w->workspaces().dropMeetings({"u1", "orvo-meeting:zz"}, "f3"));
    EXPECT_FALSE(w->workspaces().dropMeetings({}, "f3"));
}

TEST(AppModelWorkspaces, WorkspacesMoveBySwappingWithinTheList) {
    struct Case {
        std::string id;
        std::int64_t offset;
        bool can;
        std::vector<std::string> order;  // after moveFolder; empty: no store call
    };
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
        EXPECT_EQ(w->workspaces().canMoveFolder(c.id, c.offset), c.can) << what;
        w->workspaces().moveFolder(c.id, c.offset);
        if (c.order.empty()) {
            EXPECT_TRUE(w.store().folderCalls.empty()) << what;
            continue;
        }
        std::string joined;
        for (const auto& id : c.order) joined += (joined.empty() ? "" : ",") + id;
        EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"reorder " + joined}) << what;
        std::vector<std::string> now;
        for (const auto& f : w->workspaces().folders()) now.push_back(f.id);
        EXPECT_EQ(now, c.order) << what;
    }
    AppModelTesting empty;
    EXPECT_FALSE(empty->workspaces().canMoveFolder("f1", 0));
}

TEST(AppModelWorkspaces, TheRecordingWorkspaceFollowsTheChoiceElseTheLibrarysWorkspace) {
    struct Case {
        const char* what;
        std::optional<FolderScope> choice;
        std::optional<FolderScope> library;
        std::optional<std::string> expected;
    };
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
        Staging::set(w->library().recordingFolderChoice, c.choice);
        Staging::set(w->library().libraryFolder, c.library);
        EXPECT_EQ(w->workspaces().recordingFolderID(), c.expected) << c.what;
    }
}

TEST(AppModelWorkspaces, ChoosingTheRecordingWorkspaceTellsTheStoreAndMovesTheRecording) {
    WorkspaceRig w;
    w->workspaces().setRecordingFolder("f2");
    EXPECT_EQ(w->library().recordingFolderChoice.get(), FolderScope::folder("f2"));
    EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"newMeetingFolder f2"});

    w.record("m1");
    w->workspaces().setRecordingFolder(std::nullopt);
    EXPECT_EQ(w->library().recordingFolderChoice.get(), FolderScope::unfiled());
    EXPECT_EQ(w.filedIn("m1"), std::nullopt);
    EXPECT_EQ(w->toasts().toast(), std::nullopt);
    // Already in place: no move.
    w.store().folderCalls.clear();
    w->workspaces().applyRecordingFolder();
    EXPECT_EQ(w.store().folderCalls, std::vector<std::string>{"newMeetingFolder -"});
}

TEST(AppModelWorkspaces, LabelsLookupsAndSheetsOfWorkspaces) {
    WorkspaceRig w;
    EXPECT_EQ(w->workspaces().folderLabel(std::nullopt), "All meetings");
    EXPECT_EQ(w->workspaces().folderLabel(FolderScope::unfiled()), "Unfiled");
    EXPECT_EQ(w->workspaces().folderLabel(FolderScope::folder("f2")), "Plan");
    EXPECT_EQ(w->workspaces().folderLabel(FolderScope::folder("gone")), "Unfiled");
    EXPECT_EQ(w->workspaces().folder(std::string()), std::nullopt);
    EXPECT_EQ(w->workspaces().folderID("m1"), "f1");
    EXPECT_EQ(w->workspaces().folderID("g1"), std::nullopt);
    EXPECT_EQ(w->workspaces().folderCounts().count(FolderScope::unfiled()), 2);

    w->workspaces().requestRenameFolder("zz");
    w->workspaces().requestDeleteFolder("zz");
    EXPECT_EQ(w->navigation().sheet.get(), std::nullopt);
    w->workspaces().requestDeleteFolder("f2");
    EXPECT_EQ(w->navigation().sheet.get(), SheetKind::deleteFolder("f2"));
    w->workspaces().requestNewFolder("m1");
    EXPECT_EQ(w->navigation().sheet.get(), SheetKind::newFolder("m1"));
    EXPECT_NE(w->navigation().sheet.get(), SheetKind::newFolder(std::nullopt));

    Staging::set(w->library().meetingsFolder, SmartFolder(SmartFolder::Kind::starred()));
    w->workspaces().openLibraryFolder(FolderScope::unfiled());
    EXPECT_EQ(w->library().meetingsFolder.get(), std::nullopt);
    EXPECT_EQ(w->searchFilters.get().folder, FolderScope::unfiled());
    EXPECT_EQ(w->navigation().screen.get(), Screen{Screen::Kind::meetings});
}

TEST(AppModelWorkspaces, AskingAcrossAWorkspaceOpensAskOnIt) {
    WorkspaceRig w;
    Staging::set(w->ask().askAllMeetings, true);
    w->workspaces().askAcrossFolder("zz");
    EXPECT_EQ(w->ask().askFolderID.get(), std::nullopt);
    EXPECT_EQ(w->navigation().screen.get(), Screen{});

    w->workspaces().askAcrossFolder("f2");
    EXPECT_EQ(w->ask().askFolderID.get(), "f2");
    EXPECT_FALSE(w->ask().askAllMeetings.get());
    EXPECT_FALSE(w->ask().askHasAnswer.get());
    EXPECT_EQ(w->navigation().screen.get(), Screen{Screen::Kind::ask});

    WorkspaceRig talking;
    Staging::set(talking->ask().askTurns,
                 std::vector<AskTurn>{{1, "What next?", AskScope::allMeetings()}});
    talking->workspaces().askAcrossFolder("f2");
    EXPECT_TRUE(talking->ask().askHasAnswer.get());
}
