// The kit's menu on an offscreen window: opened from the keys it
// highlights its first entry, from the mouse none; Up and Down pass over
// dividers and disabled entries and come round past either end.

#include "OrvoUI/Testing/QmlHarness.h"

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <string>

namespace OrvoUI::DesignSystem {
namespace {

// A plain item that opens the menu with the menu keys, a button that opens
// it with Space, and another item to hold the keys meanwhile. The menu:
// First, a divider, a disabled entry, Last.
const char* menuScene = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    import QtQuick.Templates as T
    import Orvo.DesignSystem
    Rectangle {
        id: scene
        width: 400; height: 400
        property alias menu: menu
        property int triggered: 0
        // As a click opens it.
        function openOn(item: Item) {
            menu.popup(item, 0, item.height);
        }
        Item {
            id: row
            objectName: "row"
            width: 100; height: 30
            activeFocusOnTab: true
            Keys.onPressed: event => {
                if (MenuKeys.opensMenu(event)) {
                    menu.popup(row, 0, row.height);
                    event.accepted = true;
                }
            }
        }
        T.AbstractButton {
            id: button
            objectName: "button"
            y: 40; width: 100; height: 30
            focusPolicy: Qt.StrongFocus
            onClicked: menu.popup(button, 0, button.height)
        }
        Item {
            objectName: "elsewhere"
            y: 80; width: 100; height: 30
            activeFocusOnTab: true
        }
        OrvoMenu {
            id: menu
            MenuItem { objectName: "first"; text: "First"; onTriggered: scene.triggered += 1 }
            MenuSeparator {}
            MenuItem { text: "Off"; enabled: false }
            MenuItem { objectName: "last"; text: "Last" }
        }
    })";

TEST(OrvoMenuQml, OpenedFromTheKeysItStartsOnItsFirstEntryAndTheArrowsComeRound) {
    struct Case {
        const char* name;
        // The item with the keys, and how it got them.
        const char* focused;
        Qt::FocusReason reason;
        // Opened by a key to the focused item, else on the row as a click
        // opens it.
        bool byKey;
        Qt::Key key;
        int startsAt;
    };
    const Case cases[] = {
        {"the Menu key on a row", "row", Qt::TabFocusReason, true, Qt::Key_Menu, 0},
        {"Space on a button Tab reached", "button", Qt::TabFocusReason, true, Qt::Key_Space, 0},
        {"on a row while the keys are elsewhere", "elsewhere", Qt::TabFocusReason, false,
         Qt::Key_unknown, -1},
        {"on a button a click focused", "button", Qt::MouseFocusReason, false, Qt::Key_unknown, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        QObject* root = harness.loadInline(menuScene);
        ASSERT_NE(root, nullptr);
        harness.window()->requestActivate();
        auto* menu = root->property("menu").value<QObject*>();
        ASSERT_NE(menu, nullptr);
        QQuickItem* focused = harness.findItem(QString::fromLatin1(c.focused));
        ASSERT_NE(focused, nullptr);
        focused->forceActiveFocus(c.reason);
        harness.settle();
        if (c.byKey) {
            harness.key(c.key);
        } else {
            QQuickItem* on =
                harness.findItem(std::string(c.focused) == "button" ? "button" : "row");
            QMetaObject::invokeMethod(root, "openOn", Q_ARG(QQuickItem*, on));
        }
        harness.settle();
        ASSERT_TRUE(menu->property("opened").toBool());
        const auto current = [&] { return menu->property("currentIndex").toInt(); };
        EXPECT_EQ(current(), c.startsAt);
        if (c.startsAt == 0) {
            EXPECT_EQ(harness.window()->activeFocusItem(), harness.findItem("first"));
        }

        // Round past the top to Last, then over the disabled entry and the
        // divider to First; round past the bottom and back.
        harness.key(Qt::Key_Up);
        EXPECT_EQ(current(), 3);
        harness.key(Qt::Key_Up);
        EXPECT_EQ(current(), 0);
        harness.key(Qt::Key_Up);
        harness.key(Qt::Key_Down);
        EXPECT_EQ(current(), 0);
        harness.key(Qt::Key_Down);
        EXPECT_EQ(current(), 3);
        harness.key(Qt::Key_Down);
        EXPECT_EQ(current(), 0);

        // The highlighted entry still takes Return, which closes the menu.
        harness.key(Qt::Key_Return);
        harness.settle();
        EXPECT_EQ(root->property("triggered").toInt(), 1);
        EXPECT_FALSE(menu->property("visible").toBool());
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
