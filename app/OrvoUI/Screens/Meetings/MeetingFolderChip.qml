import QtQuick
import Orvo.DesignSystem

// The workspace a meeting is filed in, as the list row and the card name it.
Row {
    id: root

    required property string name

    spacing: Metrics.space.xxs
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    IconView {
        anchors.verticalCenter: parent.verticalCenter
        icon: "folder"
        size: 11
        color: Tok.t2
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        textFormat: Text.PlainText
        maximumLineCount: 1
        font: ComponentRules.font(false, 10.5, Font.Normal)
        color: Tok.t2
        Accessible.ignored: true
    }
}
