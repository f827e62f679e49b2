import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's more menu: Export, the Move to Workspace submenu (with a
// new workspace) and the destructive Delete Meeting.
Menu {
    id: moreMenu

    required property MeetingDetailModel detail

    objectName: AccessibilityID.detailMoreMenu
    padding: Metrics.inset.menu
    background: MenuCard {}
    delegate: MenuEntry {
        id: submenuEntry
        objectName: AccessibilityID.detailMoreMove
        glyph: "folder"
        arrow: Item {
            x: submenuEntry.width - width - 6
            y: (submenuEntry.height - height) / 2
            implicitWidth: 14
            implicitHeight: implicitWidth

            IconView {
                anchors.centerIn: parent
                icon: "chevron_right"
                size: 14
                color: submenuEntry.highlighted ? Tok.onAccent : Tok.t2
            }
        }
    }

    MenuEntry {
        objectName: AccessibilityID.detailMoreExport
        text: qsTr("Export…")
        glyph: "ios_share"
        onTriggered: moreMenu.detail.share()
    }
    FolderMenuItems {
        title: qsTr("Move to Workspace")
        current: moreMenu.detail.folderID
        offersNewFolder: true
        onChoose: folderID => moreMenu.detail.moveTo(folderID)
        onNewFolder: moreMenu.detail.newFolder()
    }
    MenuDivider {}
    MenuEntry {
        id: deleteEntry
        objectName: AccessibilityID.detailMoreDelete
        text: qsTr("Delete Meeting…")
        glyph: "delete"
        onTriggered: moreMenu.detail.deleteMeeting()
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
                size: 14
                color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: deleteEntry.text
                textFormat: Text.PlainText
                color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
                font: deleteEntry.font
            }
        }
    }
}
