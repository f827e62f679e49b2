import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The context menu of a workspace's outline entry: ask across it, rename
// it, move it up or down the user's order (each only where it can go), and
// delete it. Made afresh at each opening, so its states are those of then.
//
//     SidebarFolderMenu { outline: outline; folderID: "f1" }
OrvoMenu {
    id: root

    required property SidebarOutline outline
    required property string folderID


    MenuEntry {
        text: qsTr("Ask across this workspace")
        glyph: "auto_awesome"
        onTriggered: root.outline.askAcrossFolder(root.folderID)
    }
    MenuDivider {}
    MenuEntry {
        text: qsTr("Rename…")
        glyph: "edit"
        onTriggered: root.outline.renameFolder(root.folderID)
    }
    MenuEntry {
        text: qsTr("Move Up")
        glyph: "arrow_upward"
        enabled: root.outline.canMoveFolder(root.folderID, -1)
        opacity: enabled ? 1 : 0.4
        onTriggered: root.outline.moveFolder(root.folderID, -1)
    }
    MenuEntry {
        text: qsTr("Move Down")
        glyph: "arrow_downward"
        enabled: root.outline.canMoveFolder(root.folderID, 1)
        opacity: enabled ? 1 : 0.4
        onTriggered: root.outline.moveFolder(root.folderID, 1)
    }
    MenuDivider {}
    MenuEntry {
        id: deleteEntry
        text: qsTr("Delete…")
        glyph: "delete"
        onTriggered: root.outline.deleteFolder(root.folderID)
        contentItem: Row {
            spacing: Metrics.space.snug

            Item {
                width: 14
                height: width
                anchors.verticalCenter: parent.verticalCenter
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: deleteEntry.glyph
                size: Metrics.icon.menuEntry
                color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: deleteEntry.text
                textFormat: Text.PlainText
                color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
                Styled.textStyle: Type.Control
            }
        }
    }
}
