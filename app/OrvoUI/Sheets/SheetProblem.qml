import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// A problem a sheet or form reports: the error glyph and the wrapped `text`
// in the danger colour, spoken as one line, an alert as it shows after a
// failed attempt. The caller decides when it shows:
//
//     SheetProblem { Layout.fillWidth: true; visible: draft.problem.length > 0
//                    text: draft.problem }
RowLayout {
    id: root

    required property string text

    spacing: Metrics.space.xs
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    IconView {
        Layout.alignment: Qt.AlignTop
        icon: "error"
        size: 14.5
        color: Tok.danger
    }
    Text {
        Layout.fillWidth: true
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tok.danger
        font: ComponentRules.font(false, Type.size(Type.Secondary), Font.Normal)
        Accessible.ignored: true
    }
}
