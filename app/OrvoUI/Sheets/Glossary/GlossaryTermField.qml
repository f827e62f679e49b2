import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem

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
    TextField {
        id: field
        objectName: root.fieldID
        Layout.fillWidth: true
        implicitHeight: 30
        leftPadding: 9
        rightPadding: 9
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        text: root.text
        color: Tok.t1
        selectionColor: Tok.accent
        selectedTextColor: Tok.onAccent
        Styled.textStyle: Type.Body
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        background: ContinuousRect {
            radius: Metrics.radius.button
            color: Tok.win
            borderColor: field.activeFocus ? Tok.accent : Tok.controlEdge
            borderWidth: field.activeFocus ? 1.5 : 1

            Text {
                x: field.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text.length === 0
                text: root.placeholder
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Body
                Accessible.ignored: true
            }
        }
    }
}
