import QtQuick
import Orvo.DesignSystem

// A section's heading: an optional icon, then the text, in one colour.
Row {
    id: root

    required property string text
    property string icon: ""
    required property color tint
    required property int weight

    spacing: Metrics.space.tight
    Accessible.role: Accessible.Heading
    Accessible.name: text

    IconView {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.icon !== ""
        icon: root.icon
        size: 14
        color: root.tint
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        font: ComponentRules.font(false, Type.size(Type.Caption), root.weight)
        color: root.tint
        Accessible.ignored: true
    }
}
