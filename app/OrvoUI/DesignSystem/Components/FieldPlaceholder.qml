import QtQuick
import Orvo.DesignSystem

// The hint drawn over an empty text field. It shows only while the field
// holds neither text nor an input method's half-typed word: the pre-edit
// is no part of the field's text, and the two drawn over each other read
// as neither. The owner places it and gives it the field's font.
//
//     FieldPlaceholder { target: input; anchors.fill: input; font: input.font
//                        text: qsTr("Name") }
Text {
    // The TextInput or TextEdit (a TextField, a TextArea) it stands in for:
    // the two share `length` and `preeditText`, but no type.
    required property var target
    readonly property bool shown: target.length === 0 && target.preeditText.length === 0

    visible: shown
    textFormat: Text.PlainText
    color: Tok.t3
    Accessible.ignored: true
}
