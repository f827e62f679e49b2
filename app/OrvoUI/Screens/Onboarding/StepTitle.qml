import QtQuick
import Orvo.DesignSystem

// The title block at the top of an onboarding page: the title, the
// "optional" mark of a step the user may skip, and the subtitle under it,
// wrapping as far as it needs.
Column {
    id: root

    required property string title
    required property string subtitle
    property bool optional: false

    spacing: Metrics.space.xs

    Row {
        spacing: Metrics.space.snug

        Text {
            id: heading
            text: root.title
            textFormat: Text.PlainText
            color: Tok.t1
            font.pixelSize: 22 * Environment.uiScale
            font.weight: Font.Bold
            width: Math.min(implicitWidth,
                            root.width - (mark.visible ? mark.width + Metrics.space.snug : 0))
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: root.title
        }
        Text {
            id: mark
            visible: root.optional
            anchors.baseline: heading.baseline
            text: qsTr("optional")
            textFormat: Text.PlainText
            color: Tok.t3
            font.pixelSize: Type.size(Type.Body) * Environment.uiScale
            font.weight: Font.Medium
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Text {
        width: root.width
        text: root.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tok.t2
        Styled.textStyle: Type.Body
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
