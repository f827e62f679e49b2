import QtQuick
import Orvo.DesignSystem

// A language code in a thin outline.
ContinuousRect {
    id: root

    required property string text

    implicitWidth: label.implicitWidth + Metrics.space.xs * 2
    implicitHeight: label.implicitHeight
    radius: Metrics.radius.tag
    color: "transparent"
    borderColor: Tok.border
    borderWidth: Metrics.dim.hairline
    Accessible.role: Accessible.StaticText
    Accessible.name: ComponentRules.langTagName(text)

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: ComponentRules.font(true, 9.5, Font.DemiBold)
        color: Tok.t3
        Accessible.ignored: true
    }
}
