import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Sheets

// One text field of the glossary term sheet: its label over a borderless
// single-line field with a placeholder and the focus ring of the sheets
// (1.5 in the accent while focused, else 1 in the control edge). `edited`
// reports the user's typing; `submitted` is Return.
ColumnLayout {
    id: root

    required property string label
    required property string placeholder
    required property string fieldID
    property string text: ""
    readonly property alias field: field
    signal edited(string value)
    signal submitted()

    function forceActiveFocus() {
        field.forceActiveFocus();
    }

    spacing: Metrics.space.xs

    Text {
        text: root.label
        textFormat: Text.PlainText
        color: Tok.t2
        Styled.textStyle: Type.Label
        Accessible.ignored: true
    }
    SheetTextField {
        id: field
        objectName: root.fieldID
        Layout.fillWidth: true
        placeholder: root.placeholder
        text: root.text
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
    }
}
