import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem

// One labelled input box of the sign-in form: the caption over a 30-point
// field whose ring turns accent while it has focus, with the placeholder
// drawn over it while it is empty. The field carries the caption as its
// spoken name.
FocusScope {
    id: root

    required property string caption
    property string placeholder: ""
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    readonly property alias field: field
    signal textEdited()
    signal accepted()

    implicitWidth: 240
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Metrics.space.xs

        Text {
            text: root.caption
            textFormat: Text.PlainText
            color: Tok.t2
            font: Type.ui(12, 600)
            Accessible.ignored: true
        }
        TextField {
            id: field
            Layout.fillWidth: true
            focus: true
            implicitHeight: 30
            leftPadding: 9
            rightPadding: 9
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            color: Tok.t1
            selectionColor: Tok.accent
            selectedTextColor: Tok.onAccent
            Styled.textStyle: Type.Body
            Accessible.role: Accessible.EditableText
            Accessible.name: root.caption
            onTextEdited: root.textEdited()
            onAccepted: root.accepted()

            background: ContinuousRect {
                radius: Metrics.radius.button
                color: Tok.win
                borderColor: field.activeFocus ? Tok.accent : Tok.controlEdge
                borderWidth: field.activeFocus ? 1.5 : 1

                Text {
                    x: field.leftPadding
                    anchors.verticalCenter: parent.verticalCenter
                    visible: field.text.length === 0 && root.placeholder.length > 0
                    text: root.placeholder
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Body
                    Accessible.ignored: true
                }
            }
        }
    }
}
