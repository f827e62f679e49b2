import QtQuick
import Orvo.App

// The folder the speech models are taken from, asked of the user; the
// chosen one is checked and copied by `AppBridge.gate`. With `showsOutcome`
// Settings › Models & Memory opens too, where the outcome shows.
FolderChooser {
    id: chooser

    property bool showsOutcome: false

    title: qsTr("Choose the folder that holds the speech model files.")
    acceptLabel: qsTr("Use Folder")
    onChosen: folder => {
        AppBridge.gate.importSpeechModels(folder);
        if (chooser.showsOutcome)
            AppBridge.gate.openModelSettings();
    }
}
