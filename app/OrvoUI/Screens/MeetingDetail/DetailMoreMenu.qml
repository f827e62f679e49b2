import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's more menu: Export, the Move to Workspace submenu (with a
// new workspace) and the destructive Delete Meeting, off while the meeting
// is being recorded.
OrvoMenu {
    id: moreMenu

    required property MeetingDetailModel detail

    objectName: AccessibilityID.detailMoreMenu
    delegate: SubmenuEntry {
        objectName: AccessibilityID.detailMoreMove
        glyph: "folder"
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
        folders: moreMenu.detail.folders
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
        enabled: moreMenu.detail.info.canDeleteMeeting
        opacity: enabled ? 1 : 0.4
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
