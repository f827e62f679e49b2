import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Sheets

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
            font: Type.ui(Type.size(Type.Secondary), Font.DemiBold)
            Accessible.ignored: true
        }
        SheetTextField {
            id: field
            Layout.fillWidth: true
            focus: true
            placeholder: root.placeholder
            Accessible.name: root.caption
            onTextEdited: root.textEdited()
            onAccepted: root.accepted()
        }
    }
}
