import QtQuick
import Orvo.DesignSystem

// A count in an accent capsule, at least `size` across either way: one
// digit makes a circle, longer texts widen it.
Item {
    id: root

    required property string text
    property real size: 15
    readonly property real paddingX: size > 15 ? Metrics.space.xs : 3
    readonly property real fontSize: size * 0.64

    implicitWidth: Math.max(size, label.implicitWidth + paddingX * 2)
    implicitHeight: Math.max(size, label.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    ContinuousRect {
        anchors.fill: parent
        radius: height / 2
        color: Tok.accentButton
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: ComponentRules.font(false, root.fontSize, Font.Bold)
        color: "white"
        Accessible.ignored: true
    }
}
