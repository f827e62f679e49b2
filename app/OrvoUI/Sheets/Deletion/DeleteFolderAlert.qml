import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The alert that deletes the workspace `folderID` and says how many of its
// meetings move to Unfiled; meetings are never deleted with it. Its name
// and count follow the library while it is open; for a workspace already
// gone it reads "this workspace", and confirming only closes it. A modal
// in-window popup, made afresh each time it is shown.
DeletionAlert {
    id: root

    required property string folderID
    readonly property alias lookup: lookup

    function dismiss() {
        AppBridge.navigation.closeSheet();
        root.close();
    }
    // The model deletes the workspace, if it is still there, and ends the
    // sheet.
    function confirm() {
        lookup.deleteFolder();
        root.close();
    }

    markIcon: "folder"
    titleText: qsTr("Delete “%1”?").arg(lookup.deletionName)
    messageText: lookup.deletionMessage
    messageID: AccessibilityID.deleteFolderMessage
    confirmLabel: qsTr("Delete workspace")
    confirmID: AccessibilityID.deleteFolderConfirm
    cancelID: AccessibilityID.deleteFolderCancel
    focusesConfirm: true
    onConfirmed: root.confirm()
    onDismissed: root.dismiss()

    FolderLookup {
        id: lookup
        bridge: AppBridge
        folderID: root.folderID
    }
}
