import QtQuick
import Orvo.DesignSystem

// The card popovers lay their content on: a column (spacing 10) inset by
// `padding`, `cardWidth` wide when set (above 0), else as wide as the content.
//
//     PopoverCard { cardWidth: 260; padding: 14; Text { text: qsTr("Rename") } }
PopShadow {
    id: root

    property real cardWidth: 0
    property real padding: Metrics.space.m
    default property alias cardContent: column.data

    radius: Metrics.radius.popover
    implicitWidth: cardWidth > 0 ? cardWidth : column.implicitWidth + padding * 2
    implicitHeight: column.implicitHeight + padding * 2

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.pop
    }
    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.cardWidth > 0 ? root.cardWidth - root.padding * 2 : implicitWidth
        spacing: Metrics.space.group
    }
}
