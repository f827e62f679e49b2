// What a screen reader is told of the app's own choice controls: radio
// buttons, tabs and toggles read as such, and the chosen one is checked
// from the start, whatever a click does, until the owner moves it. Qt
// reports the role and the checked state from the control itself, so the
// control's own `checked` is read as well.

#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::Screens {
namespace {

constexpr const char* choices = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    import Orvo.Sheets
    import Orvo.Surfaces
    Flow {
        id: scene
        width: 480
        property string destination: "file"
        property string pane: "general"
        property string mode: "ask"
        property bool bookmarksOnly: true
        ExportDestinationTile { objectName: "file"; text: "Save file…"; on: scene.destination === "file" }
        ExportDestinationTile { objectName: "clipboard"; text: "Copy"; on: scene.destination === "clipboard" }
        SettingsSidebarRow {
            raw: "general"; title: "General"; badgeIcon: "settings"; tint: "gray"
            selected: scene.pane === raw
        }
        SettingsTabChip {
            raw: "audio"; title: "Audio"; badgeIcon: "mic"; tint: "gray"
            selected: scene.pane === raw
        }
        AskModeSwitch { mode: scene.mode }
        ToolbarTextButton {
            id: bookmarks
            objectName: "bookmarks"; title: "Bookmarks only"
            HeldCheck { control: bookmarks; value: scene.bookmarksOnly }
        }
        PopoverRow {
            id: popoverChoice
            objectName: "popoverChoice"; title: "English"
            selected: scene.destination === "file"
            HeldCheck { control: popoverChoice; value: popoverChoice.selected }
        }
        MenuEntry {
            id: displayMode
            objectName: "displayMode"; text: "Original"
            marked: scene.destination === "file"
            HeldCheck { control: displayMode; value: displayMode.marked }
        }
        ChoiceCard {
            objectName: "modelCard"; width: 40; height: 20
            selected: scene.destination === "file"
            Accessible.role: Accessible.RadioButton
            Accessible.name: "Standard"
        }
    })";

TEST(ChoiceRolesQml, ChoicesReadAsTheirKindAndTheChosenOneIsCheckedUntilTheOwnerMovesIt) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(choices);
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* id;
        QAccessible::Role role;
        bool chosen;
    };
    const std::vector<Case> cases{
        {"file", QAccessible::RadioButton, true},
        {"clipboard", QAccessible::RadioButton, false},
        {"settings.pane.general", QAccessible::PageTab, true},
        {"settings.pane.audio", QAccessible::PageTab, false},
        {"ask.mode.ask", QAccessible::PageTab, true},
        {"ask.mode.agent", QAccessible::PageTab, false},
        // A checkable button: Qt names its role a check box.
        {"bookmarks", QAccessible::CheckBox, true},
        // Rows of a popover and entries of a menu keep their control's role;
        // the chosen one reads as checked.
        {"popoverChoice", QAccessible::CheckBox, true},
        {"displayMode", QAccessible::MenuItem, true},
        {"modelCard", QAccessible::RadioButton, true},
    };
    const auto expectChosen = [&](const Case& c, bool chosen, const char* when) {
        QQuickItem* item = harness.findItem(QString::fromLatin1(c.id));
        ASSERT_NE(item, nullptr) << c.id;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(access, nullptr) << c.id;
        EXPECT_EQ(access->role(), c.role) << c.id;
        // A card is no control: only what it declares is read.
        if (item->property("checkable").isValid()) {
            EXPECT_TRUE(item->property("checkable").toBool()) << c.id;
            EXPECT_EQ(item->property("checked").toBool(), chosen) << c.id << " " << when;
        }
        if (c.role != QAccessible::PageTab) {
            EXPECT_EQ(access->state().checked, chosen) << c.id << " " << when;
        }
    };
    for (const Case& c : cases) expectChosen(c, c.chosen, "at first");
    // A menu entry held checkable draws only its own check.
    EXPECT_EQ(harness.findItem("displayMode")->property("indicator").value<QQuickItem*>(), nullptr);
    // Nobody here takes a click: each control stays as its owner has it.
    for (const Case& c : cases) harness.click(harness.findItem(QString::fromLatin1(c.id)));
    for (const Case& c : cases) expectChosen(c, c.chosen, "after a click");
    // The owner moves every choice.
    root->setProperty("destination", "clipboard");
    root->setProperty("pane", "audio");
    root->setProperty("mode", "agent");
    root->setProperty("bookmarksOnly", false);
    for (const Case& c : cases)
        expectChosen(c, c.id == std::string("bookmarks") ? false : !c.chosen, "moved");
}

}  // namespace
}  // namespace OrvoUI::Screens
