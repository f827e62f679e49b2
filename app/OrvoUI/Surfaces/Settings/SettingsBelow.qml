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

    MadeWhile {
        readonly property Component made: root.showsMeter ? meter
                                          : root.showsStack ? stack
                                          : root.showsFiles ? files
                                          : root.kind === "preview" ? preview
                                          : root.kind === "chart" ? chart
                                          : root.kind === "stack" ? fixedBar
                                          : root.showsNotes ? notes
                                          : root.showsLanguages ? languages
                                          : root.showsChips ? chips
                                          : null
        when: made !== null
        delegate: made
        onItemAdded: (index, item) => root.shown = item
        onItemRemoved: (index, item) => root.forget(item)
    }

    Component {
        id: meter

        SettingsTokenMeter {
            x: root.width - width
            meter: root.controls.tokenMeter
        }
    }
    Component {
        id: stack

        RealStorageStack {
            width: root.width
            controls: root.controls
        }
    }
    Component {
        id: files

        SettingsFilesControl {
            x: root.row.textIndent
            controls: root.controls
            which: root.kind === "speechFiles" ? "speech" : "translation"
            rowID: root.row.identifier
            title: root.row.label
        }
    }
    Component {
        id: preview

        Rectangle {
            width: root.width
            implicitHeight: previewText.implicitHeight + previewText.y * 2
            height: implicitHeight
            radius: Metrics.radius.frame
            color: Tok.bg2
            border.width: Metrics.dim.hairline
            border.color: Tok.border

            Text {
                id: previewText
                x: 12
                y: 10
                width: parent.width - x * 2
                text: root.row.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Type.mono(Type.size(Type.Secondary))
                lineHeight: 12 + 4.5
                lineHeightMode: Text.FixedHeight
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Component {
        id: chart

        SettingsUsageChart {
            width: root.width
            controls: root.controls
        }
    }
    Component {
        id: fixedBar

        SettingsStorageBar {
            width: root.width
            controls: root.controls
        }
    }
    Component {
        id: notes

        KnowledgeNotesList {
            x: root.row.textIndent
            width: root.width - root.row.textIndent
            controls: root.controls
        }
    }
    Component {
        id: languages

        AllowedLanguagesPicker {
            x: root.row.textIndent
            width: root.width - root.row.textIndent
            controls: root.controls
        }
    }
    Component {
        id: chips

        TranslationLanguagePicker {
            x: root.row.textIndent
            width: root.width - root.row.textIndent
            languages: root.showsChips ? root.controls.translationLanguages : []
            toggle: code => root.controls.toggleTranslationLanguage(code)
            identifier: code => AccessibilityID.settingsTranslationLanguage(code)
        }
    }
}
