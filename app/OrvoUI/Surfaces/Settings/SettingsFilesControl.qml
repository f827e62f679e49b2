pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// A model files control under its settings row: while files download, the
// progress with Cancel; otherwise their size with Delete… (asked first), or
// "Not downloaded" with Download (and what a cut download kept), or
// "Checking…" alone while the size is not known. A failed speech setup
// keeps its message under the row; under the models row the speech models
// can also come from a folder, and each model's download or import shows on
// a line of its own.
Column {
    id: root

    required property SettingsRowControls controls
    // "speech" or "translation".
    required property string which
    required property string rowID
    // The row's title: a listener who reaches the status or the button
    // hears whose files they are.
    property string title: ""
    readonly property bool speech: which === "speech"
    // Read once before the row hands over its controls, as the view under a
    // row is made on demand: an empty face until then.
    readonly property settingsFilesFace face: !controls ? blank : speech ? controls.speechFiles
                              : rowID === "settings.translation.files" ? controls.translationFilesBeside
                              : controls.translationFiles
    // A default face, never set.
    property settingsFilesFace blank
    readonly property bool running: face.running
    // The widest a line under the control runs: the failure's and the
    // speech models' sources.
    readonly property real lineWidth: 360

    spacing: Metrics.space.xs

    function titled(text: string): string {
        return root.title !== "" ? qsTr("%1: %2").arg(root.title).arg(text) : text;
    }

    Row {
        spacing: Metrics.space.s

        Column {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.running
            spacing: 3

            Text {
                anchors.right: parent.right
                text: root.face.progressLine
                textFormat: Text.PlainText
                font: Type.font(root.speech ? Type.Secondary : Type.Meta, Environment.uiScale)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SettingsDownloadBar {
                width: 120
                known: root.face.hasFraction
                fraction: root.face.fraction
                label: root.speech ? qsTr("Speech files download") : qsTr("Translation files download")
            }
        }
        Text {
            objectName: root.rowID
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.running
            text: root.face.status
            textFormat: Text.PlainText
            font: Type.font(Type.Secondary, Environment.uiScale)
            color: Tok.t2
            Accessible.role: Accessible.StaticText
            Accessible.name: root.titled(text)
        }
        SmallButton {
            objectName: root.face.buttonID
            anchors.verticalCenter: parent.verticalCenter
            visible: root.face.button !== "none"
            enabled: root.face.buttonEnabled
            text: root.face.button === "cancel" ? qsTr("Cancel")
                : root.face.button === "download" ? qsTr("Download") : qsTr("Delete…")
            kind: root.face.button === "download" ? "primary" : "secondary"
            Accessible.name: root.titled(text)
            onActivated: {
                if (root.face.button === "remove")
                    confirm.open();
                else if (root.speech)
                    root.controls.pressSpeechFiles();
                else
                    root.controls.pressTranslationFiles();
            }
        }
    }
    Text {
        width: Math.min(implicitWidth, root.lineWidth)
        visible: text !== ""
        text: root.speech ? root.face.failure : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Type.font(Type.Footnote, Environment.uiScale)
        color: Tok.danger
        // Shows after a download failed: told as an alert.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    SpeechModelSourcesPanel {
        visible: root.speech && root.rowID === AccessibilityID.settingsSpeechModels
        buttonID: AccessibilityID.settingsSpeechModelsFromFolder
        centred: false
        // The row above already tells the download's figure.
        showsHeadline: !root.face.tellsDownload
        tokenBelow: true
        lineWidth: root.lineWidth
    }
    SpeechModelRepositoryFields {
        wanted: root.speech && root.rowID === AccessibilityID.settingsSpeechModels
    }

    // Only the destructive button deletes; any other close leaves the files.
    SettingsQuestion {
        id: confirm
        title: root.speech ? qsTr("Delete the speech files?") : qsTr("Delete the translation files?")
        message: root.speech
                 ? qsTr("This frees the space. Recordings keep only their audio until you download them again here.")
                 : qsTr("This frees the space. Translating needs them again: download them from Settings › Translation or Storage.")
        action: root.speech ? qsTr("Delete Speech Files") : qsTr("Delete Translation Files")
        onConfirmed: {
            if (root.speech)
                root.controls.deleteSpeechFiles();
            else
                root.controls.deleteTranslationFiles();
        }
    }
}
