import QtQuick
import Orvo.DesignSystem

// A template's name on a soft fill.
ContinuousRect {
    id: root

    required property string text
    required property color tint

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + Metrics.space.xxs * 2
    radius: Metrics.radius.chip
    color: Tok.fill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: ComponentRules.font(false, Type.size(Type.Caption), Font.DemiBold)
        color: root.tint
        Accessible.ignored: true
    }
}
