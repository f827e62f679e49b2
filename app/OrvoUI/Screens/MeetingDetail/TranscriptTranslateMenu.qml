pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Sheets
import Orvo.Screens

// The transcript's translation menu: a borderless button (icon, "Translate"
// or the run's progress with a spinner) opening "Translate All", the
// display modes as one exclusive group, the "Translate to" submenu and the
// engine's state as a line that cannot be chosen. Space, Return or a click
// opens it.
T.AbstractButton {
    id: root

    required property DetailTranscriptTabModel tab
    readonly property alias menu: menu

    objectName: AccessibilityID.detailTranslate
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: face.implicitWidth + face.x * 2
    implicitHeight: Metrics.dim.smallControl
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Translate")
    Accessible.description: root.tab.translateValue
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Translate the transcript on this computer")
    onClicked: root.open()
    Keys.onSpacePressed: root.open()
    Keys.onReturnPressed: root.open()
    Keys.onEnterPressed: root.open()

    function open() {
        menu.popup(root, 0, root.height + 2);
    }

    contentItem: Item {}
    background: FocusedFill {
        radius: Metrics.radius.control
        color: root.hovered || menu.visible ? ControlRules.hoverWash(Environment.colorScheme)
                                           : "transparent"
        focused: root.visualFocus
    }

    Row {
        id: face
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.tight

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "translate"
            size: 14
            color: root.tab.displayMode === "off" ? Tok.t2 : Tok.translation
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.tab.translateLabel
            textFormat: Text.PlainText
            color: Tok.t1
            Styled.textStyle: Type.Control
            Accessible.ignored: true
        }
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.tab.translating
            size: 10
        }
    }

    OrvoMenu {
        id: menu
        // The engine's state may say more than the entries.
        cardWidth: Math.max(220, engineNote.implicitWidth + Metrics.inset.menu * 2)
        delegate: SubmenuEntry {}

        MenuEntry {
            text: qsTr("Translate All")
            onTriggered: root.tab.translateAll()
        }
        MenuSectionTitle {
            text: qsTr("Display")
        }
        Instantiator {
            model: root.tab.displayModes
            delegate: MenuEntry {
                id: modeEntry
                required property transcriptDisplayMode modelData
                text: modelData.name
                marked: root.tab.displayMode === modelData.mode
                onTriggered: root.tab.setDisplayMode(modelData.mode)
                // Qt 6.4 reports the checked state from the entry itself.
                HeldCheck { control: modeEntry; value: modeEntry.marked }
            }
            // After "Translate All" and the group's title.
            onObjectAdded: (index, object) => menu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        MenuDivider {}
        OrvoMenu {
            id: targets
            title: qsTr("Translate to")
            cardWidth: 200

            Instantiator {
                model: root.tab.destinations
                delegate: MenuEntry {
                    required property transcriptTarget modelData
                    text: modelData.label
                    marked: root.tab.destination === modelData.code
                    onTriggered: root.tab.setDestination(modelData.code)
                }
                onObjectAdded: (index, object) => targets.insertItem(index, object)
                onObjectRemoved: (index, object) => targets.removeItem(object)
            }
        }
        MenuDivider {}
        MenuNote {
            id: engineNote
            text: root.tab.engineLabel
        }
    }

    // A line of the menu that tells and cannot be chosen, as wide as its
    // text and set in from the entries' check and icon.
    component MenuNote: MenuItem {
        id: note
        enabled: false
        implicitHeight: Metrics.dim.menuRow
        implicitWidth: leftPadding + rightPadding + implicitContentWidth
        leftPadding: 48
        rightPadding: Metrics.space.m
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Text {
            text: note.text
            textFormat: Text.PlainText
            color: Tok.t3
            Styled.textStyle: Type.Control
        }
        background: Item {}
    }

    // A group's title inside the menu: not an entry, never chosen.
    component MenuSectionTitle: MenuItem {
        id: sectionTitle
        enabled: false
        implicitHeight: 22
        leftPadding: Metrics.space.s
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Text {
            text: sectionTitle.text
            textFormat: Text.PlainText
            color: Tok.t3
            Styled.textStyle: Type.Footnote
        }
        background: Item {}
    }
}
