// The workspace menu and chip: the entries and dividers in order, the drawn
// check, which choices reach the caller, and the chip's name for a current
// workspace, a gone one and a long one.

#include "SheetRig.h"

#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/FakeWorkspaceStore.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

// A menu and a chip with the callbacks counted in `chosen` ("" for Unfiled)
// and `newFolders`, both asking the one lookup a screen would hand them.
QString menuScene(const char* current, bool newFolder) {
    // The two arguments go in through one multi-argument `arg` call, so text inside `current` is
    // not scanned again for placeholders. `current` lands unescaped between QML quotes, so it must
    // hold no quote or backslash. The handlers record choices without changing `current`, so the
    // marked entry stays put after a choice.
    return QStringLiteral(R"(
        id: scene
        property var chosen: []
        property int newFolders: 0
        FolderLookup { id: workspaces; bridge: AppBridge }
        FolderMenuItems {
            objectName: "menu"
            current: "%1"
            folders: workspaces
            offersNewFolder: %2
            onChoose: id => scene.chosen = scene.chosen.concat([id])
            onNewFolder: scene.newFolders++
        }
        FolderMenuChip {
            objectName: AccessibilityID.homeFolder
            x: 10; y: 10
            current: "%1"
            folders: workspaces
            onChoose: id => scene.chosen = scene.chosen.concat([id])
        })")
        .arg(QString::fromLatin1(current),
             newFolder ? QStringLiteral("true") : QStringLiteral("false"));
}

// `item` starts as null and stays null when the call cannot be made, so callers have to test the
// result.
QQuickItem* entryAt(QObject* menu, int index) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

// The entries shown top to bottom, the menu open: "-" for a divider, a
// checked entry with a "*" after its text.
std::vector<std::string> entriesOf(QObject* menu) {
    // Opening is skipped when the menu is already up, so a test can call this again after changing
    // the workspaces and read the same open menu.
    if (!menu->property("opened").toBool()) {
        QMetaObject::invokeMethod(menu, "open");
        QCoreApplication::processEvents();
    }
    // The grabbed image is thrown away. Grabbing renders a frame, which brings the layout and the
    // items' state up to date before they are read.
    if (QQuickItem* item =
            qobject_cast<QQuickItem*>(menu->property("contentItem").value<QObject*>()))
        item->window()->grabWindow();
    std::vector<std::string> entries;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = entryAt(menu, i);
        // An index can hold a hidden entry, so the result may be shorter than `count`, and
        // positions in it are not menu indexes.
        if (!item || !item->isVisible()) continue;
        // The check goes by class name through the meta-object, so it also matches a QML type
        // derived from the separator and needs no private Qt header.
        if (item->inherits("QQuickMenuSeparator")) {
            entries.push_back("-");
            continue;
        }
        std::string text = item->property("text").toString().toStdString();
        // An item without a `marked` property gives an invalid variant, which reads as false. A
        // workspace whose own name ended in "*" would look marked here.
        if (item->property("marked").toBool()) text += "*";
        entries.push_back(text);
    }
    return entries;
}

// Returns the first visible entry with exactly this text, or null. It does not open the menu, and
// entries of a closed menu do not count as visible, so open and draw it first.
QQuickItem* entryNamed(QObject* menu, const QString& text) {
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = entryAt(menu, i);
        if (item && item->isVisible() && item->property("text").toString() == text) return item;
    }
    return nullptr;
}

// Unfiled is recorded as an empty string, so a list holding "" means Unfiled was chosen once,
// while an empty list means no choice was reported.
QStringList chosenIn(QObject* scene) {
    return scene->property("chosen").toStringList();
}

using Entries = std::vector<std::string>;

TEST(FolderMenuItems, ListsUnfiledTheWorkspacesAndNewWorkspaceWithItsDividers) {
    struct Case {
        bool seeded;
        const char* current;
        bool newFolder;
        Entries expected;
    };
    // The seeded rig holds f1 "Q1" and f2 "Plan", in that order. With no workspaces, the second
    // row expects a single divider between Unfiled and the new-workspace entry, not two in a row.
    const std::vector<Case> cases = {
        {false, "", false, {"Unfiled*"}},
        {false, "", true, {"Unfiled*", "-", "New workspace…"}},
        {true, "", false, {"Unfiled*", "-", "Q1", "Plan"}},
        {true, "f2", true, {"Unfiled", "-", "Q1", "Plan*", "-", "New workspace…"}},
        // The menu itself marks only what it is given.
        {true, "gone", false, {"Unfiled", "-", "Q1", "Plan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + (c.seeded ? " seeded" : "") +
                     (c.newFolder ? " newFolder" : ""));
        SheetRig rig(c.seeded);
        ASSERT_NE(rig.load(menuScene(c.current, c.newFolder)), nullptr);
        EXPECT_EQ(entriesOf(rig.harness.find("menu")), c.expected);
    }
}

TEST(FolderMenuItems, FollowsTheWorkspacesInTheirOrder) {
    SheetRig rig;
    ASSERT_NE(rig.load(menuScene("f1", false)), nullptr);
    QObject* menu = rig.harness.find("menu");
    // The new workspace goes to the end, giving Q1, Plan, Clients. Moving f2 by -1 gives Plan, Q1,
    // Clients, and renaming f1 then turns Q1 into Quarter. The mark follows the id f1, so it
    // survives both the move and the rename.
    workspacesOf(*rig.testing).createFolder("Clients", std::nullopt, false);
    workspacesOf(*rig.testing).moveFolder("f2", -1);
    workspacesOf(*rig.testing).renameFolder("f1", "Quarter");
    rig.harness.settle();
    EXPECT_EQ(entriesOf(menu), (Entries{"Unfiled", "-", "Plan", "Quarter*", "Clients"}));
    workspacesOf(*rig.testing).deleteFolder("f1");
    workspacesOf(*rig.testing).deleteFolder("f2");
    // The id of "Clients" was not picked by the test, so it is read from the model. `front()` is
    // the right one just because f1 and f2 have already been deleted.
    workspacesOf(*rig.testing).deleteFolder(workspacesOf(*rig.testing).folders().front().id);
    rig.harness.settle();
    // `current` is still "f1", which now matches nothing, so Unfiled is expected without a mark.
    // The divider goes away with the last workspace.
    EXPECT_EQ(entriesOf(menu), (Entries{"Unfiled"}));
}

TEST(FolderMenuItems, ALongNameEndsInAnEllipsisInsideTheMenu) {
    SheetRig rig;
    const std::string longName = "A workspace whose name runs far past the menu's width";
    ASSERT_EQ(workspacesOf(*rig.testing).renameFolder("f2", longName), std::nullopt);
    ASSERT_NE(rig.load(menuScene("f1", false)), nullptr);
    QObject* menu = rig.harness.find("menu");
    // This call also opens and draws the menu, which the width checks below depend on. The entry's
    // `text` property keeps the full name even when the drawn text is cut.
    ASSERT_EQ(entriesOf(menu), (Entries{"Unfiled", "-", "Q1*", longName}));
    QQuickItem* entry = entryNamed(menu, QString::fromStdString(longName));
    ASSERT_NE(entry, nullptr);
    QQuickItem* text = nullptr;
    // The label is found by class name among the entry's descendants. If there were several text
    // items, the last one would be taken.
    for (QQuickItem* child : entry->findChildren<QQuickItem*>())
        if (child->inherits("QQuickText")) text = child;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->property("truncated").toBool());
    // The label's right edge is mapped into the entry's coordinates so it can be compared with the
    // inner edge. For an entry 200 wide with a right padding of 10, the label may end at 190.5 at
    // most; the half unit absorbs rounding.
    const QPointF end = text->mapToItem(entry, QPointF(text->width(), 0));
    EXPECT_LE(end.x(), entry->width() - entry->property("rightPadding").toReal() + 0.5);
    // A short one keeps its whole width.
    QQuickItem* q1 = entryNamed(menu, QStringLiteral("Q1"));
    ASSERT_NE(q1, nullptr);
    for (QQuickItem* child : q1->findChildren<QQuickItem*>()) {
        if (child->inherits("QQuickText")) {
            EXPECT_FALSE(child->property("truncated").toBool());
        }
    }
}

TEST(FolderMenuItems, ChoosingTheCheckedEntryCallsNothing) {
    struct Case {
        const char* current;
        const char* pick;
        QStringList chosen;
    };
    // Picking the marked entry expects an empty list. Picking Plan from Unfiled expects "f2", and
    // picking Unfiled from f1 expects one empty id, which is a real choice and not the same as no
    // call.
    const std::vector<Case> cases = {
        {"", "Unfiled", {}},
        {"f1", "Q1", {}},
        {"", "Plan", {"f2"}},
        {"f1", "Unfiled", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " picks " + c.pick);
        SheetRig rig;
        QObject* scene = rig.load(menuScene(c.current, true));
        ASSERT_NE(scene, nullptr);
        QObject* menu = rig.harness.find("menu");
        QMetaObject::invokeMethod(menu, "open");
        // The entries have to be laid out before the lookup and the click, since the lookup skips
        // invisible ones and the click needs a position.
        rig.draw();
        QQuickItem* entry = entryNamed(menu, QString::fromUtf8(c.pick));
        ASSERT_NE(entry, nullptr);
        rig.harness.click(entry);
        EXPECT_EQ(chosenIn(scene), c.chosen);
        EXPECT_EQ(scene->property("newFolders").toInt(), 0);
        // The check stays where the caller put it.
        EXPECT_EQ(entriesOf(menu)[c.current[0] ? 2 : 0].back(), '*');
    }
    SheetRig rig;
    QObject* scene = rig.load(menuScene("", true));
    QObject* menu = rig.harness.find("menu");
    QMetaObject::invokeMethod(menu, "open");
    rig.draw();
    // The new-workspace entry has a callback of its own: the counter goes up by one and no id is
    // added to `chosen`.
    rig.harness.click(entryNamed(menu, QStringLiteral("New workspace…")));
    EXPECT_EQ(scene->property("newFolders").toInt(), 1);
    EXPECT_TRUE(chosenIn(scene).isEmpty());
}

TEST(FolderMenuChip, ShowsTheResolvedWorkspaceAndMarksItInItsMenu) {
    struct Case {
        const char* current;
        const char* name;
        Entries entries;
    };
    // For an id that matches no workspace, the chip shows Unfiled and its menu marks Unfiled too.
    // The bare menu given such an id marks nothing, so the fallback belongs to the chip.
    const std::vector<Case> cases = {
        {"", "Unfiled", {"Unfiled*", "-", "Q1", "Plan"}},
        {"f1", "Q1", {"Unfiled", "-", "Q1*", "Plan"}},
        {"deleted", "Unfiled", {"Unfiled*", "-", "Q1", "Plan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        SheetRig rig;
        QObject* scene = rig.load(menuScene(c.current, false));
        ASSERT_NE(scene, nullptr);
        QQuickItem* chip = rig.harness.findItem("home.folder");
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->property("nameText").value<QObject*>()->property("text").toString(),
                  QString::fromUtf8(c.name));
        // No menu until it opens, from the keyboard here; choosing the
        // marked entry calls nothing.
        EXPECT_EQ(chip->property("menu").value<QObject*>(), nullptr);
        chip->forceActiveFocus();
        rig.harness.key(Qt::Key_Space);
        rig.draw();
        // The property was null before the key press, so the menu has to be read again once it is
        // open.
        QObject* menu = chip->property("menu").value<QObject*>();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->property("opened").toBool());
        EXPECT_EQ(entriesOf(menu), c.entries);
        // In the "deleted" row this clicks Unfiled while `current` is still "deleted". It must
        // count as the marked entry and report nothing, although the ids differ.
        rig.harness.click(entryNamed(menu, QString::fromUtf8(c.name)));
        EXPECT_TRUE(chosenIn(scene).isEmpty());
        rig.draw();
        // The chip lets go of its menu after closing, so the `menu` pointer taken above should not
        // be used past the click.
        EXPECT_EQ(chip->property("menu").value<QObject*>(), nullptr);
    }
}

TEST(FolderMenuChip, FollowsRenamesAndWidensForALongName) {
    SheetRig rig;
    ASSERT_NE(rig.load(menuScene("f1", false)), nullptr);
    QQuickItem* chip = rig.harness.findItem("home.folder");
    QObject* name = chip->property("nameText").value<QObject*>();
    // The width is taken while the chip still shows "Q1", as the base for the growth check after
    // the rename.
    const qreal before = chip->width();
    const std::string longName(60, 'W');
    ASSERT_EQ(workspacesOf(*rig.testing).renameFolder("f1", longName), std::nullopt);
    rig.draw();
    EXPECT_EQ(name->property("text").toString().toStdString(), longName);
    EXPECT_EQ(name->property("lineCount").toInt(), 1);
    EXPECT_FALSE(name->property("truncated").toBool());
    EXPECT_GT(chip->width(), before + 300);
    // The chip must hold the whole unwrapped name plus 12 units, so the text cannot be squeezed
    // even though the chip did grow. The height stays at 22 because the name keeps to one line.
    EXPECT_GE(chip->width(), name->property("implicitWidth").toReal() + 7 + 5);
    EXPECT_EQ(chip->height(), 22);

    // The scene still passes "f1", so the chip has to resolve the id again when the workspaces
    // change, not just when `current` does.
    workspacesOf(*rig.testing).deleteFolder("f1");
    rig.harness.settle();
    EXPECT_EQ(name->property("text").toString(), "Unfiled");
}

}  // namespace
}  // namespace OrvoUI::Sheets
