import QtQuick
import QtQuick.Dialogs
import Orvo.Screens

// The context chooser's dialogs: several files at once, limited to what the
// file reader takes (each extension in both cases, since Linux name filters
// match case), or one folder. The dialogs have no message line, so the
// message is their title. A file of their own, which the chooser loads when
// the user first chooses: the dialogs' module is not loaded with every
// context panel, the home screen's among them.
Item {
    id: dialogs

    required property ContextChooser chooser
    required property ContextPanelPresenter presenter

    Connections {
        target: dialogs.chooser
        function onDialogWanted(folder: bool) {
            if (folder) {
                folderDialog.open();
            } else {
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
        onAccepted: dialogs.chooser.filesChosen(fileDialog.selectedFiles)
    }
    FolderDialog {
        id: folderDialog
        title: dialogs.presenter.folderMessage
        acceptLabel: qsTr("Add folder")
        onAccepted: dialogs.chooser.folderChosen(folderDialog.selectedFolder)
    }
}
