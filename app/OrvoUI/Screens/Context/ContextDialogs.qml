pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// The context chooser's dialogs: several files at once, limited to what the
// file reader takes (each extension in both cases, since Linux name filters
// match case), or one folder. The dialogs have no message line, so a
// desktop's own dialog has the message as its title; where Qt draws the
// dialog in the window, whose one-line title would cut the message short,
// the title is a short heading and the message a wrapped text under it. A
// file of their own, which the chooser loads when the user first chooses:
// the dialogs' module is not loaded with every context panel, the home
// screen's among them. Each opens in the folder last chosen in it, else home.
Item {
    id: dialogs

    required property ContextChooser chooser
    required property ContextPanelPresenter presenter
    // The folder dialog of the latest choice, none before the first.
    property FolderDialog folderDialog: null
    // The list of folders Qt's in-window folder dialog shows, while it is
    // open and after: a desktop's own dialog has none.
    property ListView folderList: null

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
                const found = InWindowDialogs.folderDialogs(dialogs.T.Overlay.overlay);
                dialogs.folderList = null;
                for (const item of found) {
                    if (item.visible)
                        dialogs.folderList = item.contentItem;
                }
                dialogs.explain(found, qsTr("Add folder"), dialogs.presenter.folderMessage);
            } else {
                fileDialog.currentFolder = AppBridge.navigation.dialogFolder("contextFiles");
                fileDialog.open();
                dialogs.explain(InWindowDialogs.fileDialogs(dialogs.T.Overlay.overlay), qsTr("Add files"),
                                dialogs.presenter.filesMessage);
            }
        }
    }

    // The folder the in-window dialog's list highlights, else `selected`.
    // On entering a folder Qt takes as selected the first subfolder of a
    // listing with capitals first, while its list, sorted without regard to
    // case, highlights its own first row ("a" above "Build"): what the user
    // sees chosen is the row. Going to another row selects that one too.
    function highlightedFolder(selected: url): url {
        const list = dialogs.folderList;
        if (!list || list.currentIndex < 0)
            return selected;
        // Its model is a FolderListModel.
        const folder = list.model.get(list.currentIndex, "fileUrl");
        return folder ? folder : selected;
    }

    // The open one of `found`, Qt's in-window dialogs of the kind just
    // opened, gets `heading` as its title and `message` under it. The
    // message hangs under the title inside the title's own item, grown to
    // hold it, so Qt's column of title and folder bar stays as Qt made it.
    function explain(found: var, heading: string, message: string) {
        for (const item of found) {
            if (!item.visible || !item.header)
                continue;
            const column = item.header.contentItem;
            let title = null;
            for (let k = 0; k < column.children.length; ++k) {
                if (column.children[k].objectName === "dialogTitleBarLabel")
                    title = column.children[k];
            }
            if (!title)
                continue;
            title.text = heading;
            let note = null;
            for (let k = 0; k < title.children.length; ++k) {
                if (title.children[k].objectName === AccessibilityID.contextDialogMessage)
                    note = title.children[k];
            }
            if (!note) {
                const below = title;
                note = messageMaker.createObject(below, {
                    y: Qt.binding(() => below.implicitHeight + Metrics.space.s),
                    width: Qt.binding(() => below.width)
                });
                below.height = Qt.binding(() => note.y + note.implicitHeight);
            }
            note.text = message;
        }
    }

    Component {
        id: messageMaker
        Label {
            objectName: AccessibilityID.contextDialogMessage
            // Under the title, not in its weight.
            font.bold: false
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
                const chosen = dialogs.highlightedFolder(folderDialog.selectedFolder);
                AppBridge.navigation.rememberDialogChoice("contextFolder", chosen);
                dialogs.chooser.folderChosen(chosen);
            }
        }
    }
}
