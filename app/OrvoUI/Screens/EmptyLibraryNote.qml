import QtQuick
import Orvo.DesignSystem

// The note a list screen shows instead of an empty list: a heading over its
// explanation, centred in all the room it is given, at most 380 wide with
// 32 of padding on every side; the explanation wraps and grows downwards.
// Assistive technologies read it as one text, the title then the detail.
Item {
    id: root

    required property string title
    required property string detail

    readonly property alias titleText: titleText
    readonly property alias detailText: detailText

    // The widest the heading and its explanation run.
    readonly property real textWidth: 380

    implicitWidth: root.textWidth + Metrics.space.xxl * 2
    implicitHeight: column.implicitHeight + Metrics.space.xxl * 2
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + detail

    Column {
        id: column
        width: Math.max(0, Math.min(root.textWidth, root.width - Metrics.space.xxl * 2))
        anchors.centerIn: parent
        spacing: Metrics.space.snug

        Text {
            id: titleText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            Styled.textStyle: Type.Headline
            Accessible.ignored: true
        }
        Text {
            id: detailText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: detailMetrics.height + 2
            color: Tok.t2
            Styled.textStyle: Type.Control
            Accessible.ignored: true

            FontMetrics {
                id: detailMetrics
                font: detailText.font
            }
        }
    }
}
