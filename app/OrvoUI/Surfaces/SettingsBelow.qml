import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// What a settings row draws under its line, by the row's kind: the token
// meter while the week's usage is known, the storage breakdown, and the
// speech and translation files controls. Other kinds draw nothing; so do
// the kinds that need the model while there is none.
Item {
    id: root

    // The SettingsRowView it belongs to.
    required property var row
    required property SettingsRowControls controls

    readonly property string kind: row.kind
    readonly property bool showsMeter: kind === "tokenMeter" && controls.usageKnown
    readonly property bool showsStack: kind === "realStack" && controls.hasModel
    readonly property bool showsFiles: (kind === "speechFiles" || kind === "translationFiles")
                                       && controls.hasModel
    readonly property Item shown: showsMeter ? meter : showsStack ? stack : showsFiles ? files : null

    implicitHeight: shown ? shown.implicitHeight : 0
    visible: shown !== null

    SettingsTokenMeter {
        id: meter
        anchors.right: parent.right
        visible: root.showsMeter
        meter: root.controls.tokenMeter
    }
    RealStorageStack {
        id: stack
        width: root.width
        visible: root.showsStack
        controls: root.controls
    }
    SettingsFilesControl {
        id: files
        x: 40
        visible: root.showsFiles
        controls: root.controls
        which: root.kind === "speechFiles" ? "speech" : "translation"
        rowID: root.row.identifier
    }
}
