pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// What a settings row draws under its line, by the row's kind: the token
// meter while the week's usage is known, the storage breakdown, the speech
// and translation files controls, the preview box, the usage chart, the
// fixed storage bar, the knowledge notes, the allowed languages and the
// translation target chips. Other kinds draw nothing; so do the kinds that
// need the model while there is none. Only the one shown is made: made
// hidden under every row, the others made Settings slow to open.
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
    // The one made, while one is.
    property Item shown: null

    function forget(item: Item) {
        if (root.shown === item)
            root.shown = null;
    }

    implicitHeight: shown ? shown.implicitHeight : 0
    visible: shown !== null

    Repeater {
        id: meter
        model: root.showsMeter ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        SettingsTokenMeter {
            x: root.width - width
            meter: root.controls.tokenMeter
        }
    }
    Repeater {
        id: stack
        model: root.showsStack ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        RealStorageStack {
            width: root.width
            controls: root.controls
        }
    }
    Repeater {
        id: files
        model: root.showsFiles ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        SettingsFilesControl {
            x: 40
            controls: root.controls
            which: root.kind === "speechFiles" ? "speech" : "translation"
            rowID: root.row.identifier
        }
    }
    Repeater {
        id: preview
        model: root.kind === "preview" ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        Rectangle {
            width: root.width
            implicitHeight: previewText.implicitHeight + 20
            height: implicitHeight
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
    }
    Repeater {
        id: chart
        model: root.kind === "chart" ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        SettingsUsageChart {
            width: root.width
            controls: root.controls
        }
    }
    Repeater {
        id: fixedBar
        model: root.kind === "stack" ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        SettingsStorageBar {
            width: root.width
            controls: root.controls
        }
    }
    Repeater {
        id: notes
        model: root.showsNotes ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        KnowledgeNotesList {
            x: 40
            width: root.width - 40
            controls: root.controls
        }
    }
    Repeater {
        id: languages
        model: root.showsLanguages ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        AllowedLanguagesPicker {
            x: 40
            width: root.width - 40
            controls: root.controls
        }
    }
    Repeater {
        id: chips
        model: root.showsChips ? 1 : 0
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)

        TranslationLanguagePicker {
            x: 40
            width: root.width - 40
            languages: root.showsChips ? root.controls.translationLanguages : []
            toggle: code => root.controls.toggleTranslationLanguage(code)
            identifier: code => AccessibilityID.settingsTranslationLanguage(code)
        }
    }
}
