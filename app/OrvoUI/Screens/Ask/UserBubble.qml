import QtQuick
import QtQuick.Shapes
import Orvo.DesignSystem

// The user's message: the text on the accent, at the trailing edge and at
// most 70 % as wide as its container, as tall as its wrapped text. Only the
// bottom-trailing corner is tight.
Item {
    id: root

    required property string text
    readonly property real maxBubbleWidth: width * 0.7
    readonly property alias bubble: bubble

    implicitHeight: bubble.height
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Item {
        id: bubble
        anchors.right: parent.right
        width: Math.min(Math.ceil(measure.implicitWidth) + Metrics.space.m * 2, root.maxBubbleWidth)
        height: label.implicitHeight + Metrics.space.s * 2

        Shape {
            anchors.fill: parent

            ShapePath {
                id: outline
                readonly property real r: Math.min(14, bubble.height / 2, bubble.width / 2)
                readonly property real t: Math.min(4, r)
                strokeWidth: -1
                fillColor: Tok.accentButton
                startX: r
                startY: 0
                PathLine { x: bubble.width - outline.r; y: 0 }
                PathArc { x: bubble.width; y: outline.r; radiusX: outline.r; radiusY: outline.r }
                PathLine { x: bubble.width; y: bubble.height - outline.t }
                PathArc { x: bubble.width - outline.t; y: bubble.height; radiusX: outline.t; radiusY: outline.t }
                PathLine { x: outline.r; y: bubble.height }
                PathArc { x: 0; y: bubble.height - outline.r; radiusX: outline.r; radiusY: outline.r }
                PathLine { x: 0; y: outline.r }
                PathArc { x: outline.r; y: 0; radiusX: outline.r; radiusY: outline.r }
            }
        }
        // The one-line width the bubble shrinks to for a short question.
        Text {
            id: measure
            visible: false
            text: root.text
            textFormat: Text.PlainText
            font: label.font
        }
        Text {
            id: label
            x: Metrics.space.m
            y: Metrics.space.s
            width: bubble.width - Metrics.space.m * 2
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ComponentRules.font(false, 13.5, Font.Normal)
            color: "white"
            Accessible.ignored: true
        }
    }
}
