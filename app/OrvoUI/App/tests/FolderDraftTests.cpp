// The library's workspace list and the drafts and look-ups of the workspace
// sheets, without QML: which signals each library change gives, the draft's
// answers and the readings once there is no model.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/FolderDrafts.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;
using Signals = std::map<std::string, int>;

// The constructor's body runs after all members exist, so the store is filled while the bridge and
// spies are already in place. The first step of the library test expects exact counts without an
// earlier take(), so this filling must not give library signals.
struct FolderDraftRig {
    FolderDraftRig() {
        testing.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
        testing.store->addFolder({"f2", "Plan", std::nullopt, std::nullopt, 1});
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Kick-off";
        // The only meeting lies in "f1", so that workspace counts one meeting and "f2" none.
        meeting.folderID = "f1";
        testing.store->addMeeting(meeting);
    }

    // Joins id and name, so that one comparison checks the order, the ids and the names together.
    std::vector<std::string> folderNames() {
        std::vector<std::string> names;
        for (const FolderNameFace& folder : bridge.library()->folders())
            names.push_back(folder.id.toStdString() + "=" + folder.name.toStdString());
        return names;
    }

    // Initialization follows this order, although the constructor stands above: the bridge needs
    // the model and the spies need the bridge.
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
};

TEST(LibraryFolders, ListTheWorkspacesInOrderAndSayWhichChangesTouchThem) {
    FolderDraftRig rig;
    EXPECT_EQ(rig.folderNames(), (std::vector<std::string>{"f1=Q1", "f2=Plan"}));
    EXPECT_EQ(rig.bridge.library()->unfiledName(), "Unfiled");

    struct Step {
        const char* what;
        std::function<void(Model::AppModel&)> change;
        Signals expected;
    };
    // Expected where the workspace list itself changes, by name or by order. Moving or hiding a
    // meeting changes the content only.
    const Signals folders = {{"library.contentChanged", 1}, {"library.foldersChanged", 1}};
    // The steps run in this order on one model and build on each other. The last one is silent
    // only because the first has already named "f2" "Planning", so reordering them changes what is
    // expected.
    const std::vector<Step> steps = {
        {"rename", [](Model::AppModel& m) { workspacesOf(m).renameFolder("f2", "Planning"); },
         folders},
        {"reorder", [](Model::AppModel& m) { workspacesOf(m).moveFolder("f2", -1); }, folders},
        {"move a meeting",
         [](Model::AppModel& m) { workspacesOf(m).moveMeeting("m1", std::string("f2")); },
         {{"library.contentChanged", 1}}},
        {"hide a meeting",
         [](Model::AppModel& m) { Staging::set(libraryOf(m).pendingMeetingDeletions, {"m1"}); },
         {{"library.contentChanged", 1}, {"library.pendingMeetingDeletionsChanged", 1}}},
        {"an equal name",
         [](Model::AppModel& m) { workspacesOf(m).renameFolder("f2", "Planning"); },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*rig.testing);
        // The library's own signals: a move also shows its toast.
        Signals got = rig.spies.take();
        std::erase_if(got, [](const auto& entry) { return !entry.first.starts_with("library."); });
        EXPECT_EQ(got, step.expected);
    }
    // Shows both effects at once: "f2" has its new name and has moved up by one place.
    EXPECT_EQ(rig.folderNames(), (std::vector<std::string>{"f2=Planning", "f1=Q1"}));
}

TEST(FolderDrafts, ReadTheLibraryUntilItIsGoneAndThenSaveNothing) {
    FolderDraftRig rig;
    FolderNameDraft draft;
    draft.setBridge(&rig.bridge);
    // The properties are set before componentComplete(), the order in which QML creates an object.
    // For a new workspace the target is the meeting to move into it, while for a rename it is the
    // workspace.
    draft.setKind(AppEnums::Sheet::NewFolder);
    draft.setTargetID("m1");
    draft.componentComplete();
    EXPECT_EQ(draft.name(), "New workspace");
    EXPECT_EQ(draft.detail(), "\u201CKick-off\u201D moves into the new workspace.");

    FolderLookup lookup;
    lookup.setBridge(&rig.bridge);
    lookup.setFolderID("f1");
    QSignalSpy lookupChanged(&lookup, &FolderLookup::changed);
    QSignalSpy detailChanged(&draft, &FolderNameDraft::detailChanged);
    EXPECT_EQ(lookup.meetingCount(), 1);
    // Without a workspace the meeting becomes unfiled. The count of "f1" falls from 1 to 0, but
    // the id still resolves, as the workspace itself remains.
    workspacesOf(*rig.testing).moveMeeting("m1", std::nullopt);
    EXPECT_EQ(lookupChanged.count(), 1);
    EXPECT_EQ(lookup.meetingCount(), 0);
    EXPECT_EQ(lookup.resolvedID(), "f1");

    // A draft saves once: after its answer closed the sheet, a Return that
    // still reaches it neither saves again nor shows a refusal.
    draft.save();
    EXPECT_TRUE(draft.saved());
    draft.save();
    EXPECT_EQ(draft.problem(), "");
    // The first call is the test's own move above. The other two come from the first save(): it
    // creates the workspace, then moves the meeting under the id the store gave. A second "create"
    // would mean that the repeated save had gone through.
    EXPECT_EQ(rig.testing.store->folderCalls,
              (std::vector<std::string>{"move m1 -", "create New workspace", "move m1 folder-1"}));

    // The model goes away while the bridge, draft and lookup live on. They must announce it and
    // answer with fallback texts. The signal counts are lower bounds, so extra notifications are
    // allowed.
    rig.testing.release();
    EXPECT_GE(detailChanged.count(), 1);
    EXPECT_GE(lookupChanged.count(), 2);
    EXPECT_FALSE(lookup.exists());
    EXPECT_EQ(lookup.displayName(), "Unfiled");
    EXPECT_EQ(lookup.deletionName(), "this workspace");
    EXPECT_EQ(lookup.meetingCount(), 0);
    EXPECT_EQ(draft.detail(), "\u201CThe meeting\u201D moves into the new workspace.");

    // This draft never gets a bridge. canSave() is still true for its name, so it does not tell
    // whether there is a model, and save() then ends with neither a success nor a problem.
    FolderNameDraft orphan;
    orphan.setKind(AppEnums::Sheet::RenameFolder);
    orphan.setTargetID("f1");
    orphan.componentComplete();
    orphan.setName("Anything");
    orphan.save();
    EXPECT_TRUE(orphan.canSave());
    EXPECT_FALSE(orphan.saved());
    EXPECT_EQ(orphan.problem(), "");
}

TEST(FolderLookup, AnswersByKeyWhicheverIsLookedUpAndMovesItsRevision) {
    FolderDraftRig rig;
    FolderLookup shared;
    shared.setBridge(&rig.bridge);
    shared.setFolderID("f2");
    struct Case {
        const char* folderID;
        const char* resolved;
        const char* name;
    };
    // An empty id and an unknown one give the same answer: no resolved id and the name for unfiled
    // meetings.
    const std::vector<Case> cases = {
        {"f1", "f1", "Q1"},
        {"f2", "f2", "Plan"},
        {"", "", "Unfiled"},
        {"gone", "", "Unfiled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderID);
        EXPECT_EQ(shared.resolvedIDOf(c.folderID), c.resolved);
        EXPECT_EQ(shared.displayNameOf(c.folderID), c.name);
    }
    EXPECT_EQ(shared.displayName(), "Plan") << "the one looked up stays";

    // A binding that asks by key reads the revision: it moves with every
    // change of the library and of the id looked up, with `changed`.
    QSignalSpy changed(&shared, &FolderLookup::changed);
    const int before = shared.revision();
    // The renamed workspace is not the one looked up, which is "f2", and the change must still be
    // announced, since a binding may have asked for "f1" by key.
    workspacesOf(*rig.testing).renameFolder("f1", "Quarter");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_GT(shared.revision(), before);
    EXPECT_EQ(shared.displayNameOf("f1"), "Quarter");
    const int renamed = shared.revision();
    shared.setFolderID("f1");
    // Compared with "greater than" because only the movement matters to a binding, not the size of
    // the step.
    EXPECT_GT(shared.revision(), renamed);

    rig.testing.release();
    // Once the model is gone, an id that was known a moment ago is answered like an unknown one.
    EXPECT_EQ(shared.resolvedIDOf("f1"), "");
    EXPECT_EQ(shared.displayNameOf("f1"), "Unfiled");
}

TEST(FolderDrafts, DeletionMessagesCountInDigitsFromTwo) {
    // The wording has three forms: empty, a single meeting without a number, and from two on the
    // count in digits, so 2 reads "2" and not "two".
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "The workspace is empty. No meeting is deleted."},
        {1, "Its meeting is kept and move to Unfiled. No meeting is deleted."},
        {2, "Its 2 meetings are kept and move to Unfiled. No meeting is deleted."},
        {12, "Its 12 meetings are kept and move to Unfiled. No meeting is deleted."},
    };
    for (const auto& [count, message] : cases) EXPECT_EQ(folderDeletionMessage(count), message);
}

}  // namespace
}  // namespace OrvoUI::App
