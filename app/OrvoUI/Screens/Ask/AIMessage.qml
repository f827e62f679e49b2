import QtQuick
import Orvo.DesignSystem

// An assistant message: the sparkle avatar and, beside it, the content
// column the caller fills. Texts in it take `font` and, for the extra four
// points between lines, `lineHeight` in fixed pixels.
//
//     AIMessage { Text { font: message.font; lineHeight: message.lineHeight
//                        lineHeightMode: Text.FixedHeight } }
Item {
    id: root

    default property alias content: column.data
    readonly property font font: ComponentRules.font(false, 13.5, Font.Normal)
    readonly property real lineHeight: Math.ceil(metrics.lineSpacing) + 4
    readonly property alias column: column

    implicitHeight: Math.max(avatar.height, column.implicitHeight)
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Answer")

    FontMetrics {
        id: metrics
        font: root.font
    }
    ContinuousRect {
        id: avatar
        width: 24
        height: width
        radius: Metrics.radius.button
        color: Tok.accentSoft
        Accessible.ignored: true

        IconView {
            anchors.centerIn: parent
            icon: "auto_awesome"
            size: 15
            color: Tok.accentText
        }
    }
    Column {
        id: column
        anchors.left: avatar.right
        anchors.leftMargin: Metrics.space.group
        anchors.right: parent.right
        spacing: Metrics.space.s
    }
}
