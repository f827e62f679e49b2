import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// What a settings row draws under its line, by the row's kind: the token
// meter while the week's usage is known, the storage breakdown, the speech
// and translation files controls, the preview box, the usage chart, the
// fixed storage bar, the knowledge notes, the allowed languages and the
// translation target chips. Other kinds draw nothing; so do the kinds that
// need the model while there is none.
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
    readonly property bool showsNotes: kind === "knowledgeNotes" && controls.hasModel
    readonly property bool showsLanguages: kind === "allowedLanguages" && controls.hasModel
    readonly property bool showsChips: kind === "translationLanguages" && controls.hasModel
    readonly property Item shown: showsMeter ? meter : showsStack ? stack : showsFiles ? files
                                : kind === "preview" ? preview : kind === "chart" ? chart
                                : kind === "stack" ? fixedBar : showsNotes ? notes
                                : showsLanguages ? languages : showsChips ? chips : null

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
    Rectangle {
        id: preview
        width: root.width
        implicitHeight: previewText.implicitHeight + 20
        height: implicitHeight
        visible: root.kind === "preview"
        radius: 8
        color: Tok.bg2
        border.width: 1
        border.color: Tok.border

        Text {
            id: previewText
            x: 12
            y: 10
            width: parent.width - 24
            text: root.row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Type.mono(12)
            lineHeight: 12 + 4.5
            lineHeightMode: Text.FixedHeight
            color: Tok.t2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    SettingsUsageChart {
        id: chart
        width: root.width
        visible: root.kind === "chart"
        controls: root.controls
    }
    SettingsStorageBar {
        id: fixedBar
        width: root.width
        visible: root.kind === "stack"
        controls: root.controls
    }
    KnowledgeNotesList {
        id: notes
        x: 40
        width: root.width - 40
        visible: root.showsNotes
        controls: root.controls
    }
    AllowedLanguagesPicker {
        id: languages
        x: 40
        width: root.width - 40
        visible: root.showsLanguages
        controls: root.controls
    }
    TranslationLanguagePicker {
        id: chips
        x: 40
        width: root.width - 40
        visible: root.showsChips
        languages: root.showsChips ? root.controls.translationLanguages : []
        toggle: code => root.controls.toggleTranslationLanguage(code)
        identifier: code => AccessibilityID.settingsTranslationLanguage(code)
    }
}
