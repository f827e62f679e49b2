// The workspace name sheet driven as a user would: its texts by form, the
// prefilled name, the enable rule, the model's answers in the problem line,
// and the keyboard (Return saves from the field, Escape closes, Tab stays in
// the card).

#include "SheetRig.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/SheetKind.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

// `kind` is pasted in bare as an enum member name, so it must be spelled as in `AppEnums.Sheet`.
// `targetID` goes inside QML quotes unescaped; it is a meeting id for NewFolder, a workspace id
// for RenameFolder, and empty when there is no target.
QString nameSheet(const char* kind, const char* targetID = "") {
    return QStringLiteral(R"(FolderNameSheet {
        kind: AppEnums.Sheet.%1
        targetID: "%2"
    })")
        .arg(QString::fromLatin1(kind), QString::fromLatin1(targetID));
}

// The draft carries the sheet's title, detail and problem text. The result is null when the sheet
// is not found, so a test that reads it directly relies on the sheet having loaded.
QObject* draftOf(SheetRig& rig) {
    QObject* sheet = rig.harness.find("folderSheet");
    return sheet ? sheet->property("draft").value<QObject*>() : nullptr;
}

QString fieldText(SheetRig& rig) {
    return rig.textOf("folderSheet.name");
}

// A sheet that cannot be found counts as closed, so the checks for closing hold whether the sheet
// is hidden or gone.
bool sheetOpen(SheetRig& rig) {
    QObject* sheet = rig.harness.find("folderSheet");
    return sheet && sheet->property("opened").toBool();
}

// The keys go to whatever has the focus, so the name field must be focused first. Selecting all
// and deleting before typing lets an empty `text` clear the field, as the Tab test needs.
void replaceName(SheetRig& rig, const QString& text) {
    rig.harness.key(Qt::Key_A, Qt::ControlModifier);
    rig.harness.key(Qt::Key_Backspace);
    rig.harness.type(text);
    rig.harness.settle();
}

TEST(FolderNameSheet, EachFormHasItsTitleDetailAndButton) {
    struct Case {
        const char* kind;
        const char* target;
        const char* title;
        const char* detail;
        const char* button;
    };
    // The NewFolder kind has two forms, chosen by whether there is a target. A known meeting is
    // named by its title, while "nowhere" matches none and falls back to "The meeting" inside the
    // same quotes.
    const std::vector<Case> cases = {
        {"NewFolder", "", "New workspace",
         "Group meetings by class, client or project. A meeting is in one workspace at most.",
         "Create"},
        {"NewFolder", "m1", "Move to a new workspace",
         "\u201CMeeting m1\u201D moves into the new workspace.", "Create and move"},
        {"NewFolder", "nowhere", "Move to a new workspace",
         "\u201CThe meeting\u201D moves into the new workspace.", "Create and move"},
        {"RenameFolder", "f1", "Rename workspace",
         "Meetings stay in the workspace; only its name changes.", "Rename"},
        {"NewRecordingFolder", "", "New workspace for this recording",
         "The new meeting is saved in it.", "Create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.target);
        SheetRig rig;
        ASSERT_NE(rig.load(nameSheet(c.kind, c.target)), nullptr);
        QObject* draft = draftOf(rig);
        ASSERT_NE(draft, nullptr);
        EXPECT_EQ(draft->property("title").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(draft->property("detail").toString(), QString::fromUtf8(c.detail));
        EXPECT_EQ(rig.textOf("folderSheet.save"), QString::fromUtf8(c.button));
    }
}

TEST(FolderNameSheet, OpensWithAUniqueDefaultNameInTheFocusedField) {
    SheetRig rig(false);
    // Names are compared without regard to case, so "NEW WORKSPACE" already takes the plain
    // default. "New workspace 2" is taken as well, which leaves 3 as the first free number. Both
    // are stored before the sheet loads, because the default is checked as it opens.
    rig.testing.store->addFolder({"a", "NEW WORKSPACE", std::nullopt, std::nullopt, 0});
    rig.testing.store->addFolder({"b", "New workspace 2", std::nullopt, std::nullopt, 1});
    ASSERT_NE(rig.load(nameSheet("NewFolder")), nullptr);
    EXPECT_EQ(fieldText(rig), "New workspace 3");
    EXPECT_TRUE(rig.harness.findItem("folderSheet.name")->hasActiveFocus());
    EXPECT_FALSE(rig.shows("folderSheet.error"));

    // Return is pressed with no edit at all, so the default name must be good enough to save as it
    // stands.
    rig.harness.key(Qt::Key_Return);
    EXPECT_FALSE(sheetOpen(rig));
    EXPECT_EQ(rig.testing.store->folderCalls.back(), "create New workspace 3");
}

TEST(FolderNameSheet, TheNameItOpensWithIsChosenSoTypingReplacesIt) {
    struct Case {
        const char* kind;
        const char* target;
        const char* name;
    };
    const Case cases[] = {
        {"NewFolder", "", "New workspace"},
        {"NewFolder", "m1", "New workspace"},
        {"RenameFolder", "f1", "Q1"},
        {"NewRecordingFolder", "", "New workspace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.target);
        SheetRig rig;
        ASSERT_NE(rig.load(nameSheet(c.kind, c.target)), nullptr);
        QQuickItem* field = rig.harness.findItem("folderSheet.name");
        ASSERT_TRUE(field->hasActiveFocus());
        // The whole name has to be selected, not merely present, for the first typed letter to
        // replace it. With no selection, "Kinh" would be added to the old name.
        EXPECT_EQ(field->property("selectedText").toString(), QString::fromUtf8(c.name));
        rig.harness.type("Kinh");
        EXPECT_EQ(fieldText(rig), "Kinh");
        // Away by Tab and back by Shift+Tab, the name is offered whole
        // again, as a desktop's fields do.
        rig.harness.key(Qt::Key_Tab);
        ASSERT_FALSE(field->hasActiveFocus());
        // Coming back by keyboard must select the text again. "Lop" then replaces "Kinh";
        // otherwise the field would hold both.
        rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(field->hasActiveFocus());
        EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("Kinh"));
        rig.harness.type("Lop");
        EXPECT_EQ(fieldText(rig), "Lop");
    }
}

TEST(FolderNameSheet, TheModelsAnswersShowUntilTheNextEdit) {
    SheetRig rig;
    ASSERT_NE(rig.load(nameSheet("NewFolder")), nullptr);
    QQuickItem* save = rig.harness.findItem("folderSheet.save");

    replaceName(rig, "   ");
    EXPECT_FALSE(save->isEnabled());
    // Spaces alone disable the button, yet Return in the field still submits. The sheet stays open
    // and the refusal appears in the problem line, so the keyboard user learns why nothing was
    // saved.
    rig.harness.key(Qt::Key_Return);
    EXPECT_TRUE(sheetOpen(rig));
    ASSERT_TRUE(rig.shows("folderSheet.error"));
    EXPECT_EQ(draftOf(rig)->property("problem").toString(), "Enter a name.");

    // This edit clears the previous problem. The name is not blank, so the button is enabled; that
    // it is reserved comes out when it is submitted.
    replaceName(rig, " unfiled ");
    EXPECT_FALSE(rig.shows("folderSheet.error"));
    EXPECT_TRUE(save->isEnabled());
    rig.harness.click(save);
    // The message quotes the name without its outer spaces, and the match with "Unfiled" ignores
    // case. The field keeps exactly what was typed, spaces included.
    EXPECT_EQ(draftOf(rig)->property("problem").toString(),
              "\u201Cunfiled\u201D is reserved. Choose another name.");
    EXPECT_TRUE(rig.shows("folderSheet.error"));
    EXPECT_EQ(fieldText(rig), " unfiled ");

    // The click left the focus on the button; back in the field, one
    // character is an edit.
    rig.harness.click(rig.harness.findItem("folderSheet.name"));
    // End drops any selection and puts the cursor after the last character, so the result does not
    // depend on where the click landed. The "x" then follows the trailing space, giving " unfiled
    // x".
    rig.harness.key(Qt::Key_End);
    rig.harness.type("x");
    rig.harness.settle();
    EXPECT_FALSE(rig.shows("folderSheet.error"));
    EXPECT_EQ(fieldText(rig), " unfiled x");
    // Both refused names were stopped before the store, which has recorded no folder call.
    EXPECT_TRUE(rig.testing.store->folderCalls.empty());
}

TEST(FolderNameSheet, RenamingKeepsItsOwnNameAndAnswersForAGoneWorkspace) {
    {
        SheetRig rig;
        ASSERT_NE(rig.load(nameSheet("RenameFolder", "f1")), nullptr);
        EXPECT_EQ(fieldText(rig), "Q1");
        // "q1" differs from the current name "Q1" in case alone. The check for taken names must
        // leave out the workspace being renamed, or changing the case of a name would be refused.
        replaceName(rig, "q1");
        rig.harness.key(Qt::Key_Return);
        EXPECT_FALSE(sheetOpen(rig));
        EXPECT_EQ(rig.testing.store->folderCalls, std::vector<std::string>{"rename f1 q1"});
    }
    {
        SheetRig rig;
        ASSERT_NE(rig.load(nameSheet("RenameFolder", "f1")), nullptr);
        // The workspace is deleted behind the open sheet. The field still holds a usable name, so
        // the submit goes through to the model, whose answer keeps the sheet open.
        workspacesOf(*rig.testing).deleteFolder("f1");
        rig.harness.settle();
        rig.harness.key(Qt::Key_Return);
        EXPECT_TRUE(sheetOpen(rig));
        EXPECT_EQ(draftOf(rig)->property("problem").toString(), "This workspace no longer exists.");
        EXPECT_TRUE(rig.shows("folderSheet.error"));
    }
    {
        SheetRig rig;
        ASSERT_NE(rig.load(nameSheet("RenameFolder", "gone")), nullptr);
        // Here the id is unknown from the start, so there is no name to prefill, and the empty
        // field keeps the button disabled.
        EXPECT_EQ(fieldText(rig), "");
        EXPECT_FALSE(rig.harness.findItem("folderSheet.save")->isEnabled());
    }
}

TEST(FolderNameSheet, EscapeAndCancelCloseItChangingNothing) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        SheetRig rig;
        // The request goes through the model so that navigation holds a sheet. Without it, the
        // later check that navigation has no sheet would pass even if closing cleared nothing.
        workspacesOf(*rig.testing).requestRenameFolder("f1");
        ASSERT_NE(rig.load(nameSheet("RenameFolder", "f1")), nullptr);
        ASSERT_TRUE(rig.harness.findItem("folderSheet.name")->hasActiveFocus());
        // An unsaved edit is left in the field, so closing has something to discard. The store
        // must see no call and the model must still say "Q1".
        rig.harness.type("more");
        if (escape) {
            rig.harness.key(Qt::Key_Escape);
        } else {
            rig.harness.click(rig.harness.findItem("folderSheet.cancel"));
        }
        rig.harness.settle();
        EXPECT_FALSE(sheetOpen(rig));
        EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
        EXPECT_TRUE(rig.testing.store->folderCalls.empty());
        EXPECT_EQ(workspacesOf(*rig.testing).folder(std::string("f1"))->name, "Q1");
    }
}

TEST(FolderNameSheet, TabCyclesWithinTheCardAndSpacePressesTheFocusedButton) {
    SheetRig rig;
    ASSERT_NE(rig.load(nameSheet("NewFolder")), nullptr);
    QQuickItem* field = rig.harness.findItem("folderSheet.name");
    QQuickItem* cancel = rig.harness.findItem("folderSheet.cancel");
    QQuickItem* save = rig.harness.findItem("folderSheet.save");
    // The sheet opens with the focus in the field, so the first Tab reaches Cancel. The fourth
    // lands on Cancel again, which shows that the focus wraps inside the card.
    const std::vector<QQuickItem*> order = {cancel, save, field, cancel};
    for (QQuickItem* next : order) {
        rig.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(next->hasActiveFocus()) << next->objectName().toStdString();
    }
    rig.harness.key(Qt::Key_Backtab);
    EXPECT_TRUE(field->hasActiveFocus());

    // With the primary button disabled, Tab passes over it.
    replaceName(rig, "");
    // An empty name disables the save button, so two Tabs go from the field to Cancel and back to
    // the field. With the button enabled, the second would stop on it.
    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(field->hasActiveFocus());

    // The focus is back in the field, as `replaceName` needs. The new name enables the button
    // again, so the same two Tabs now end on it.
    replaceName(rig, "Clients");
    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Tab);
    ASSERT_TRUE(save->hasActiveFocus());
    // Space acts on the focused button, so it saves here, whereas in the field it would type a
    // character.
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_FALSE(sheetOpen(rig));
    EXPECT_EQ(rig.testing.store->folderCalls, std::vector<std::string>{"create Clients"});
}

}  // namespace
}  // namespace OrvoUI::Sheets
