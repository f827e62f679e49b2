import QtQuick
import Orvo.DesignSystem

// A tag on a soft fill, in two sizes split at 11 points.
ContinuousRect {
    id: root

    required property string text
    required property real size
    required property color tint
    readonly property tagMetricsFace metrics: ComponentRules.tagMetrics(size)

    implicitWidth: label.implicitWidth + metrics.horizontal * 2
    implicitHeight: label.implicitHeight + metrics.vertical * 2
    radius: metrics.radius
    color: Tok.fill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: ComponentRules.font(false, root.size, Font.Normal)
        color: root.tint
        Accessible.ignored: true
    }
}
