import QtQuick
import Orvo.DesignSystem

// A floating label with its keyboard shortcut, such as "Bold ⌘B".
PopShadow {
    id: root

    required property string label
    required property string keys

    readonly property real uiScale: Environment.uiScale

    radius: Metrics.radius.button
    implicitWidth: row.implicitWidth + row.x * 2
    implicitHeight: row.implicitHeight + Metrics.space.tight * 2

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.button
        color: Tok.pop
    }
    Row {
        id: row
        x: Metrics.space.s
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.xs

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font: ComponentRules.font(false, Type.size(Type.Meta) * root.uiScale, Font.Normal)
            color: Tok.t1
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.keys
            textFormat: Text.PlainText
            font: ComponentRules.font(true, Type.size(Type.Label) * root.uiScale, Font.Medium)
            color: Tok.t3
        }
    }
}
