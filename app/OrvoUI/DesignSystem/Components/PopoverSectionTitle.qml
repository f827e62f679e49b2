import QtQuick
import Orvo.DesignSystem

// A popover's small heading: `title` in upper case by the text's own
// casing rule, in the caption style.
//
//     PopoverSectionTitle { title: qsTr("Display") }
Text {
    id: root

    property string title

    width: parent ? parent.width : implicitWidth
    text: root.title.toUpperCase()
    textFormat: Text.PlainText
    Styled.textStyle: Type.Caption
    color: Tok.t3
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    topPadding: Metrics.space.s
    bottomPadding: Metrics.space.xs
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
