import QtQuick
import Orvo.DesignSystem

// One stop of an agent turn's timeline: the badge in its colour at 12 %,
// the connector down to the next row unless `isLast`, and the step's text
// wrapped over as many lines as it needs. The look comes from the panel's
// rules (icon, colour token, text, italic); the row takes no input.
//
//     StepRow { icon: "check"; tone: "localText"; text: "Searched meetings"; italic: false }
Item {
    id: root

    required property string icon
    required property string tone
    required property string text
    required property bool italic
    property bool isLast: false
    readonly property font baseFont: Type.font(Type.Control, Environment.uiScale)
    readonly property alias label: label
    readonly property alias connector: connector

    implicitHeight: Math.max(badge.height, label.implicitHeight + 13)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Rectangle {
        id: badge
        width: 22
        height: width
        radius: width / 2
        color: Tok.alpha(root.tone, 0.12)

        IconView {
            anchors.centerIn: parent
            icon: root.icon
            size: 13
            color: Tok[root.tone]
        }
    }
    Rectangle {
        id: connector
        visible: !root.isLast
        x: badge.width / 2 - 0.5
        y: badge.height
        width: Metrics.dim.hairline
        height: Math.max(root.height - badge.height, 0)
        color: Tok.border
    }
    Text {
        id: label
        x: badge.width + 10
        y: 3
        width: Math.max(root.width - x, 0)
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: root.baseFont.family
        font.pixelSize: root.baseFont.pixelSize
        font.weight: root.baseFont.weight
        font.italic: root.italic
        color: root.italic ? Tok.t2 : Tok.t1
        Accessible.ignored: true
    }
}
