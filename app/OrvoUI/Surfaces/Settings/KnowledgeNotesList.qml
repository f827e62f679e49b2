pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The notes kept from Chat and Ask, newest first: question, answer and the
// meeting each came from, with a delete button (undone from its toast).
// The first 50 have rows, the rest are counted.
Column {
    id: root

    required property SettingsRowControls controls
    // The row hands its controls back before this list goes: an empty face
    // meanwhile.
    readonly property settingsNotesFace notes: controls ? controls.knowledgeNotes : blank
    // A default face, never set.
    property settingsNotesFace blank
    readonly property list<settingsNoteRow> rows: notes.rows

    spacing: Metrics.space.snug

    Text {
        objectName: AccessibilityID.noteRow("empty")
        width: root.width
        visible: root.rows.length === 0
        text: qsTr("No notes yet. Confirm a suggested answer in Chat or Ask to keep it here.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Type.font(Type.Secondary, Environment.uiScale)
        color: Tok.t3
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: root.rows.length

        Item {
            id: note
            required property int index
            readonly property settingsNoteRow entry: root.rows[index]
            // The room above and below the texts and the delete button.
            readonly property real padY: 6
            objectName: AccessibilityID.noteRow(entry.id)
            width: root.width
            implicitHeight: texts.implicitHeight + padY * 2
            Accessible.role: Accessible.ListItem
            Accessible.name: entry.question

            Column {
                id: texts
                y: note.padY
                width: parent.width - remove.width - Metrics.space.s
                spacing: Metrics.space.xxs

                Text {
                    width: parent.width
                    text: note.entry.question
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Type.font(Type.BodyEmphasis, Environment.uiScale)
                    color: Tok.t1
                }
                Text {
                    width: parent.width
                    text: note.entry.answer
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font: Type.font(Type.Secondary, Environment.uiScale)
                    color: Tok.t2
                }
                Text {
                    width: parent.width
                    text: note.entry.meeting
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Type.font(Type.Footnote, Environment.uiScale)
                    color: Tok.t3
                }
            }
            IconButton {
                id: remove
                anchors.right: parent.right
                y: note.padY
                iconName: "delete"
                size: 15
                color: Tok.t2
                help: qsTr("Delete note")
                frame: 26
                Accessible.name: qsTr("Delete note")
                onActivated: root.controls.deleteNote(note.entry.id)
            }
        }
    }
    Text {
        visible: text !== ""
        text: root.notes.more
        textFormat: Text.PlainText
        font: Type.font(Type.Footnote, Environment.uiScale)
        color: Tok.t3
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
