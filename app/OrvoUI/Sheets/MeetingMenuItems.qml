pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem

// The commands of one meeting, as its row's or card's context menu. The
// caller makes a new menu each time it opens and hands it the meeting's
// starred flag and whether AI is on for it as plain values, so the labels
// of a menu that is open stay as they were. "Move to Workspace" is the
// workspace chooser over the meeting's workspace as its entry resolves it
// (a workspace that is gone checks "Unfiled").
//
//     MeetingMenuItems { meetingID: m.id; starred: m.starred; folderID: m.folderID
//                        aiOn: entries.aiOn(m.id); entries: entries; folders: folders }
OrvoMenu {
    id: root

    required property string meetingID
    required property bool starred
    required property bool aiOn
    // The meeting's workspace while it exists, "" for Unfiled.
    required property string folderID
    // The row's, through which the commands reach the library.
    required property MeetingEntries entries
    // The screen's, whose workspaces "Move to Workspace" lists.
    required property FolderLookup folders

    objectName: AccessibilityID.meetingMenu
    // The workspace submenu's entry in this menu.
    delegate: SubmenuEntry {
        objectName: AccessibilityID.meetingMenuMove
        glyph: "folder"
    }

    MenuEntry {
        objectName: AccessibilityID.meetingMenuOpen
        text: qsTr("Open")
        glyph: "description"
        onTriggered: AppBridge.navigation.openMeeting(root.meetingID, AppEnums.DetailTab.Summary)
    }
    MenuEntry {
        objectName: AccessibilityID.meetingMenuRename
        text: qsTr("Rename…")
        glyph: "edit"
        onTriggered: root.entries.requestRename(root.meetingID)
    }
    MenuEntry {
        objectName: AccessibilityID.meetingMenuStar
        text: root.starred ? qsTr("Remove Star") : qsTr("Star")
        glyph: "star"
        onTriggered: root.entries.toggleStar(root.meetingID)
    }
    MenuDivider {}
    FolderMenuItems {
        title: qsTr("Move to Workspace")
        current: root.folderID
        folders: root.folders
        offersNewFolder: true
        onChoose: folderID => root.entries.moveMeeting(root.meetingID, folderID)
        onNewFolder: root.entries.requestNewFolder(root.meetingID)
    }
    MenuDivider {}
    MenuEntry {
        objectName: AccessibilityID.meetingMenuAsk
        text: qsTr("Ask About This Meeting")
        glyph: "auto_awesome"
        onTriggered: AppBridge.navigation.openMeeting(root.meetingID, AppEnums.DetailTab.Chat)
    }
    MenuEntry {
        objectName: AccessibilityID.meetingMenuAI
        text: root.aiOn ? qsTr("Turn AI Off") : qsTr("Allow AI…")
        glyph: root.aiOn ? "lock" : "cloud"
        onTriggered: root.entries.requestAIChange(root.meetingID)
    }
    MenuEntry {
        objectName: AccessibilityID.meetingMenuExport
        text: qsTr("Export…")
        glyph: "ios_share"
        onTriggered: root.entries.exportMeeting(root.meetingID)
    }
    MenuDivider {}
    MenuEntry {
        id: deleteEntry
        objectName: AccessibilityID.meetingMenuDelete
        text: qsTr("Delete")
        glyph: "delete"
        // Made with the menu, so it stays as the recording was at opening.
        enabled: root.entries.canDelete(root.meetingID)
        opacity: enabled ? 1 : 0.4
        onTriggered: root.entries.swipeDelete(root.meetingID)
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
                font: ComponentRules.font(false, Type.size(Type.Headline), Font.Bold)
            }
        }
    }
}
