pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// A compact chip with the current workspace (its icon, its name and a
// chevron) that opens the workspace menu. `current` is resolved through the
// library: an id of a workspace that is gone reads and marks "Unfiled". The
// chip is as wide as its content, never elides and never stretches; a long
// name widens it. `offersNewFolder` goes to the menu, and its `choose` and
// `newFolder` come out of the chip unchanged; the caller gives the chip its
// objectName and the screen's workspaces.
T.AbstractButton {
    id: root

    property string current: ""
    // The screen's, which names `current` and lists the workspaces.
    required property FolderLookup folders
    // Drawn before the name; "" for none.
    property string prefix: ""
    property bool offersNewFolder: false
    // The open menu; null while closed.
    readonly property FolderMenuItems menu: menuMaker.popup as FolderMenuItems
    // `current` as the library resolves it, and its name.
    readonly property string resolvedID: root.folders.revision >= 0
                                         ? root.folders.resolvedIDOf(root.current) : ""
    readonly property string folderName: root.folders.revision >= 0
                                         ? root.folders.displayNameOf(root.current) : ""
    readonly property alias nameText: nameText

    signal choose(string folderID)
    signal newFolder()

    function openMenu() {
        menuMaker.make()?.open();
    }

    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: 22
    leftPadding: 7
    rightPadding: Metrics.space.tight
    topPadding: 0
    bottomPadding: 0
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Layout.fillWidth: false
    ToolTip.visible: hovered && root.menu === null
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Workspace")
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Workspace")
    Accessible.description: root.folderName
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    onClicked: root.openMenu()
    Keys.onReturnPressed: root.openMenu()
    Keys.onEnterPressed: root.openMenu()

    Row {
        id: row
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.xs

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.current === "" ? "inbox" : "folder"
            size: 13
            color: Tok.t1
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.prefix.length > 0
            text: root.prefix
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
        Text {
            id: nameText
            anchors.verticalCenter: parent.verticalCenter
            text: root.folderName
            textFormat: Text.PlainText
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            color: Tok.t1
            Styled.textStyle: Type.Secondary
        }
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "expand_more"
            size: 13
            color: Tok.t3
        }
    }

    background: FocusedFill {
        radius: Metrics.radius.control
        color: Tok.surface
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
        focused: root.visualFocus
    }

    MadeOnOpen {
        id: menuMaker
        component: menuComponent
        holder: root
    }
    Component {
        id: menuComponent

        FolderMenuItems {
            y: root.height + 4
            folders: root.folders
            current: root.resolvedID
            offersNewFolder: root.offersNewFolder
            onChoose: folderID => root.choose(folderID)
            onNewFolder: root.newFolder()
        }
    }
}
