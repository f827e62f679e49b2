pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem

// The main window's menu bar over the command table, and the table's keys
// bound as application shortcuts, so that they reach the app from each of
// its windows and over every sheet. The menus, their order and separators
// come from `commands.menus`; each item's title and state from
// `commands.items`, re-read whenever the table changes. A disabled command
// neither shows as enabled nor runs from its keys. A text editor that wants
// a key for itself claims it (ShortcutOverride) and keeps it.
//
// The shell makes it with the table and sets it as the main window's
// `menuBar`.
MenuBar {
    id: root

    property OrvoCommands commands: null
    // The bound shortcuts, for tests.
    readonly property alias shortcuts: shortcuts

    function entry(id: string): var {
        return root.commands ? root.commands.items[id] : undefined;
    }

    function build() {
        while (root.count > 0)
            root.removeMenu(root.menuAt(0));
        if (!root.commands)
            return;
        for (const spec of root.commands.menus) {
            const menu = menuComponent.createObject(root, {
                title: spec.title
            });
            for (const id of spec.entries) {
                // Made in the bar's scene; the menu takes them over.
                if (id.length === 0)
                    menu.addItem(separatorComponent.createObject(root));
                else
                    menu.addItem(itemComponent.createObject(root, {
                        commandID: id
                    }));
            }
            root.addMenu(menu);
        }
    }

    objectName: AccessibilityID.menuBar
    Accessible.role: Accessible.MenuBar
    Accessible.name: qsTr("Menu bar")
    onCommandsChanged: build()
    Component.onCompleted: build()

    background: Rectangle {
        implicitHeight: 28
        color: Tok.side

        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }

    delegate: MenuBarItem {
        id: barItem

        implicitHeight: 28
        leftPadding: 10
        rightPadding: 10
        Accessible.role: Accessible.MenuItem
        Accessible.name: text

        contentItem: Text {
            text: barItem.text
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: Tok.t1
            Styled.textStyle: Type.Control
        }
        background: Rectangle {
            color: barItem.highlighted ? Tok.sel : "transparent"
        }
    }

    Instantiator {
        id: shortcuts

        model: root.commands ? root.commands.bindings : []

        delegate: Shortcut {
            required property var modelData
            readonly property var entry: root.entry(modelData.id)

            sequences: modelData.sequences
            context: Qt.ApplicationShortcut
            enabled: entry !== undefined && entry.enabled
            onActivated: root.commands.trigger(modelData.id)
        }
    }

    Component {
        id: menuComponent

        Menu {
            id: menu

            topPadding: 5
            bottomPadding: 5

            background: PopShadow {
                implicitWidth: 240
                implicitHeight: 10
                radius: 8

                ContinuousRect {
                    anchors.fill: parent
                    radius: 8
                    color: Tok.pop
                }
            }
        }
    }

    Component {
        id: separatorComponent

        MenuSeparator {
            topPadding: 4
            bottomPadding: 4
            leftPadding: 10
            rightPadding: 10
            Accessible.role: Accessible.Separator

            contentItem: Rectangle {
                implicitHeight: 1
                color: Tok.border
            }
        }
    }

    Component {
        id: itemComponent

        MenuItem {
            id: item

            required property string commandID
            readonly property var entry: root.entry(commandID)

            objectName: AccessibilityID.menuCommand(commandID)
            text: entry ? entry.title : ""
            enabled: entry !== undefined && entry.enabled
            implicitHeight: 26
            leftPadding: 12
            rightPadding: 12
            Accessible.role: Accessible.MenuItem
            Accessible.name: text
            Accessible.description: entry ? entry.keyText : ""
            onTriggered: root.commands.trigger(commandID)

            contentItem: line
            background: ContinuousRect {
                x: 4
                width: item.width - 8
                radius: 5
                color: item.highlighted ? Tok.accentButton : "transparent"
            }

            // The title and the keys, apart from `contentItem` so that they have ids.
            Item {
                id: line

                implicitWidth: title.implicitWidth + 28 + keys.implicitWidth
                implicitHeight: title.implicitHeight
                opacity: item.enabled ? 1 : 0.4

                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.text
                    textFormat: Text.PlainText
                    color: item.highlighted ? "white" : Tok.t1
                    Styled.textStyle: Type.Control
                }
                Text {
                    id: keys
                    anchors.verticalCenter: parent.verticalCenter
                    x: parent.width - width
                    text: item.entry ? item.entry.keyText : ""
                    textFormat: Text.PlainText
                    color: item.highlighted ? "white" : Tok.t3
                    Styled.textStyle: Type.Control
                }
            }
        }
    }
}
