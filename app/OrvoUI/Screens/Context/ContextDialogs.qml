pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Orvo.App
import Orvo.Screens

// The context chooser's dialogs: several files at once, limited to what the
// file reader takes (each extension in both cases, since Linux name filters
// match case), or one folder. The dialogs have no message line, so the
// message is their title. A file of their own, which the chooser loads when
// the user first chooses: the dialogs' module is not loaded with every
// context panel, the home screen's among them. Each opens in the folder
// last chosen in it, else home.
Item {
    id: dialogs

    required property ContextChooser chooser
    required property ContextPanelPresenter presenter
    // The folder dialog of the latest choice, none before the first.
    property FolderDialog folderDialog: null

    Connections {
        target: dialogs.chooser
        function onDialogWanted(folder: bool) {
            if (folder) {
                // Qt's in-window folder dialog takes the folder it opens in
                // only before its first opening, so each choice gets a new one.
                if (dialogs.folderDialog)
                    dialogs.folderDialog.destroy();
                dialogs.folderDialog = folderDialogMaker.createObject(dialogs, {
                    currentFolder: AppBridge.navigation.dialogFolder("contextFolder")
                });
                dialogs.folderDialog.open();
            } else {
                fileDialog.currentFolder = AppBridge.navigation.dialogFolder("contextFiles");
                fileDialog.open();
            }
        }
    }

    FileDialog {
        id: fileDialog
        title: dialogs.presenter.filesMessage
        fileMode: FileDialog.OpenFiles
        acceptLabel: qsTr("Add")
        nameFilters: [dialogs.presenter.fileNameFilter]
        onAccepted: {
            if (fileDialog.selectedFiles.length > 0)
                AppBridge.navigation.rememberDialogChoice("contextFiles", fileDialog.selectedFiles[0]);
            dialogs.chooser.filesChosen(fileDialog.selectedFiles);
        }
    }
    Component {
        id: folderDialogMaker
        FolderDialog {
            id: folderDialog
            title: dialogs.presenter.folderMessage
            acceptLabel: qsTr("Add folder")
            onAccepted: {
                AppBridge.navigation.rememberDialogChoice("contextFolder", folderDialog.selectedFolder);
                dialogs.chooser.folderChosen(folderDialog.selectedFolder);
            }
        }
    }
}
