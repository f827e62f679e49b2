import QtQuick
import QtQuick.Dialogs
import Orvo.App

// The context panel's file and folder choosers: several files at once,
// limited to what the file reader takes (each extension in both cases, since
// Linux name filters match case), or one folder. The dialogs have no message
// line, so the message is their title. `script`, when set, stands in for the
// dialogs: called with false for files and true for a folder, it returns the
// chosen URLs, where none is a cancel.
Item {
    id: chooser

    property var script: null
    // A list of file URLs.
    signal filesChosen(var files)
    signal folderChosen(url folder)

    function chooseFiles() {
        if (chooser.script) {
            const urls = chooser.script(false);
            if (urls && urls.length > 0) {
                chooser.filesChosen(urls);
            }
            return;
        }
        fileDialog.open();
    }

    function chooseFolder() {
        if (chooser.script) {
            const urls = chooser.script(true);
            if (urls && urls.length > 0) {
                chooser.folderChosen(urls[0]);
            }
            return;
        }
        folderDialog.open();
    }

    FileDialog {
        id: fileDialog
        title: AppBridge.context.filesMessage
        fileMode: FileDialog.OpenFiles
        acceptLabel: qsTr("Add")
        nameFilters: [AppBridge.context.fileNameFilter]
        onAccepted: chooser.filesChosen(fileDialog.selectedFiles)
    }
    FolderDialog {
        id: folderDialog
        title: AppBridge.context.folderMessage
        acceptLabel: qsTr("Add folder")
        onAccepted: chooser.folderChosen(folderDialog.selectedFolder)
    }
}
