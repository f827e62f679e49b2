import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens
import Orvo.Sheets

// The workspace the next or running recording is filed in: the workspace
// chip, whose choice files a running recording there at once, and a note on
// where that is.
Row {
    id: root

    required property HomeScreenModel home
    readonly property alias chip: chip
    readonly property alias note: note

    spacing: Metrics.space.group

    FolderMenuChip {
        id: chip
        objectName: AccessibilityID.homeFolder
        anchors.verticalCenter: parent.verticalCenter
        current: root.home.recordingFolderID
        folders: root.home.folders
        offersNewFolder: true
        onChoose: (folderID) => root.home.chooseFolder(folderID)
        onNewFolder: AppBridge.navigation.openSheet(AppEnums.Sheet.NewRecordingFolder)
    }
    Text {
        id: note
        anchors.verticalCenter: parent.verticalCenter
        // A host that gives the row less than its own width gets the note
        // elided.
        width: root.width > 0 ? Math.min(implicitWidth, Math.max(0, root.width - chip.width - root.spacing))
                              : implicitWidth
        text: root.home.workspaceNote
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Tok.t3
        Styled.textStyle: Type.Secondary
    }
}
