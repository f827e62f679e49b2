import QtQuick
import Orvo.DesignSystem

// The card popovers lay their content on: a column (spacing 10) inset by
// `padding`, `cardWidth` wide when set (above 0), else as wide as the content.
//
//     PopoverCard { cardWidth: 260; padding: 14; Text { text: qsTr("Rename") } }
PopShadow {
    id: root

    property real cardWidth: 0
    property real padding: 12
    default property alias cardContent: column.data

    radius: Metrics.radius.popover
    implicitWidth: cardWidth > 0 ? cardWidth : column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.pop
    }
    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.cardWidth > 0 ? root.cardWidth - 2 * root.padding : implicitWidth
        spacing: 10
    }
}
