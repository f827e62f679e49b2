import QtQuick
import Orvo.Screens

// The context panel's file and folder choosers (ContextDialogs.qml, loaded
// on the first choice). `script`, when set, stands in for the dialogs:
// called with false for files and true for a folder, it returns the chosen
// URLs, where none is a cancel.
Item {
    id: chooser

    property var script: null
    // The panel's presenter, for the dialogs' filter and messages.
    property ContextPanelPresenter presenter: null
    // A list of file URLs.
    signal filesChosen(var files)
    signal folderChosen(url folder)
    // Asks the dialogs for a choice of files, or of a folder.
    signal dialogWanted(bool folder)

    function choose(folder: bool) {
        if (chooser.script) {
            const urls = chooser.script(folder);
            if (!urls || urls.length === 0) {
                return;
            }
            if (folder) {
                chooser.folderChosen(urls[0]);
            } else {
                chooser.filesChosen(urls);
            }
            return;
        }
        if (dialogs.status === Loader.Null) {
            dialogs.setSource("ContextDialogs.qml", {
                chooser: chooser,
                presenter: chooser.presenter
            });
        }
        chooser.dialogWanted(folder);
    }

    function chooseFiles() {
        chooser.choose(false);
    }

    function chooseFolder() {
        chooser.choose(true);
    }

    Loader {
        id: dialogs
    }
}
