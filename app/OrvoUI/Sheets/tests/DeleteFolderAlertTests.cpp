// The delete-workspace alert: its message by meeting count, following the
// library while open, a workspace already gone, and its buttons and keys.

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "SheetRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

// Returns QML for an alert on one workspace. The object name `popup` is what the helpers below
// search for. The id is put between quotes as it is, so it mustn't contain a quote or a backslash.
QString deleteAlert(const char* folderID) {
    return QStringLiteral(R"(DeleteFolderAlert {
        objectName: "popup"
        folderID: "%1"
    })")
        .arg(QString::fromLatin1(folderID));
}

// An alert that can't be found counts as closed, so this holds whether closing hides the popup or
// removes it.
bool alertOpen(SheetRig& rig) {
    QObject* alert = rig.harness.find("popup");
    return alert && alert->property("opened").toBool();
}

// Takes the name from the alert's `lookup` object and not from the drawn title. If either object
// is missing, the result is a text that matches no expected name, so the comparison fails readably
// instead of crashing.
QString alertTitle(SheetRig& rig) {
    QObject* alert = rig.harness.find("popup");
    QObject* lookup = alert ? alert->property("lookup").value<QObject*>() : nullptr;
    return lookup ? lookup->property("deletionName").toString() : QString("(missing)");
}

// Ids are built from the folder and a counter, such as nw0 and nw1 for folder w, so different
// folders don't clash. A second call for the same folder would repeat them.
void addMeetings(SheetRig& rig, const char* folderID, int count) {
    for (int i = 0; i < count; ++i) {
        Model::Meeting meeting;
        meeting.id = std::string("n") + folderID + std::to_string(i);
        meeting.folderID = folderID;
        rig.testing.store->addMeeting(meeting);
    }
}

TEST(DeleteFolderAlert, TellsHowManyMeetingsMoveToUnfiled) {
    struct Case {
        int meetings;
        const char* message;
    };
    // Three forms of the message: none, exactly one without a number, and several with the number.
    const std::vector<Case> cases = {
        {0, "The workspace is empty. No meeting is deleted."},
        {1, "Its meeting is kept and move to Unfiled. No meeting is deleted."},
        {3, "Its 3 meetings are kept and move to Unfiled. No meeting is deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meetings);
        SheetRig rig(false);
        // The rig gets its workspace and meetings right here, so the number in the message can be
        // compared with the number added.
        rig.testing.store->addFolder({"w", "Clients", std::nullopt, std::nullopt, 0});
        addMeetings(rig, "w", c.meetings);
        // Meetings in another folder must not be counted: with 0 in `w` the alert still has to say
        // that the workspace is empty, although the store holds two.
        addMeetings(rig, "elsewhere", 2);
        ASSERT_NE(rig.load(deleteAlert("w")), nullptr);
        EXPECT_EQ(rig.textOf("deleteFolder.message"), QString::fromUtf8(c.message));
        EXPECT_EQ(alertTitle(rig), "Clients");
    }
}

TEST(DeleteFolderAlert, FollowsTheLibraryWhileOpen) {
    SheetRig rig;
    ASSERT_NE(rig.load(deleteAlert("f2")), nullptr);
    EXPECT_EQ(rig.textOf("deleteFolder.message"),
              "Its meeting is kept and move to Unfiled. No meeting is deleted.");
    // The workspace starts with one meeting, so moving `u1` into it makes two. Together with the
    // new name this shows that the open alert reads the library again and doesn't keep what it had
    // on opening.
    workspacesOf(*rig.testing).moveMeeting("u1", std::string("f2"));
    workspacesOf(*rig.testing).renameFolder("f2", "Planning");
    rig.harness.settle();
    EXPECT_EQ(rig.textOf("deleteFolder.message"),
              "Its 2 meetings are kept and move to Unfiled. No meeting is deleted.");
    EXPECT_EQ(alertTitle(rig), "Planning");

    // A meeting on its way out (deleted, undo pending) is no longer counted.
    Staging::set(libraryOf(*rig.testing).pendingMeetingDeletions, {"m3"});
    // The count goes from 2 back to 1, although the meeting is just marked as pending here and
    // hasn't been taken out of the store.
    rig.harness.settle();
    EXPECT_EQ(rig.textOf("deleteFolder.message"),
              "Its meeting is kept and move to Unfiled. No meeting is deleted.");
}

TEST(DeleteFolderAlert, ConfirmDeletesTheWorkspaceOnceAndKeepsItsMeetings) {
    SheetRig rig;
    workspacesOf(*rig.testing).requestDeleteFolder("f1");
    ASSERT_NE(rig.load(deleteAlert("f1")), nullptr);
    // Confirm has the focus from the start, so the Space pressed next triggers it without a Tab.
    EXPECT_TRUE(rig.harness.findItem("deleteFolder.confirm")->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_FALSE(alertOpen(rig));
    // The list must hold this one call and nothing else, so a second deletion or another folder
    // change would fail here too.
    EXPECT_EQ(rig.testing.store->folderCalls, std::vector<std::string>{"delete f1"});
    EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
    EXPECT_EQ(rig.testing.store->meetings().size(), 4u);
}

TEST(DeleteFolderAlert, AGoneWorkspaceReadsThisWorkspaceAndConfirmOnlyCloses) {
    SheetRig rig;
    workspacesOf(*rig.testing).requestDeleteFolder("f1");
    ASSERT_NE(rig.load(deleteAlert("f1")), nullptr);
    workspacesOf(*rig.testing).deleteFolder("f1");
    // The workspace is already deleted at this point, so this request is for an id that no longer
    // has one. The alert loaded earlier stays up and has to cope with that.
    workspacesOf(*rig.testing).requestDeleteFolder("f1");
    rig.harness.settle();
    // Drops the calls made by the setup above, so that the list shows what the confirm button does
    // and nothing before it.
    rig.testing.store->folderCalls.clear();
    EXPECT_EQ(alertTitle(rig), "this workspace");
    EXPECT_EQ(rig.textOf("deleteFolder.message"), "The workspace is empty. No meeting is deleted.");

    rig.harness.click(rig.harness.findItem("deleteFolder.confirm"));
    EXPECT_FALSE(alertOpen(rig));
    EXPECT_TRUE(rig.testing.store->folderCalls.empty());
    EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
}

TEST(DeleteFolderAlert, CancelEscapeAndTabStayWithinIt) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        SheetRig rig;
        workspacesOf(*rig.testing).requestDeleteFolder("f1");
        ASSERT_NE(rig.load(deleteAlert("f1")), nullptr);
        QQuickItem* confirm = rig.harness.findItem("deleteFolder.confirm");
        QQuickItem* cancel = rig.harness.findItem("deleteFolder.cancel");
        // The focus starts on confirm. One Tab goes to cancel and the next comes back to confirm,
        // so with these two stops the focus goes round inside the alert.
        rig.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(cancel->hasActiveFocus());
        rig.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(confirm->hasActiveFocus());
        // Both ways out start with the focus on confirm. Escape must cancel even from there, while
        // the other way needs one more Tab to reach cancel before Space presses it.
        if (escape) {
            rig.harness.key(Qt::Key_Escape);
        } else {
            rig.harness.key(Qt::Key_Tab);
            rig.harness.key(Qt::Key_Space);
        }
        rig.harness.settle();
        EXPECT_FALSE(alertOpen(rig));
        EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
        EXPECT_TRUE(rig.testing.store->folderCalls.empty());
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
