import QtQuick
import Orvo.DesignSystem

// The small icon-and-title label of buttons and filter rows: the icon at
// 11.5 points, 4 before the title, both in the label's colour; the title
// keeps the font it is given. As a button's content it is the button's
// label, which names the button:
//
//     OrvoButton { id: copy; text: qsTr("Copy")
//         contentItem: CompactLabelStyle { icon: "content_copy"; title: copy.text
//                                          Accessible.ignored: true } }
Row {
    id: root

    required property string icon
    required property string title
    property font font: ComponentRules.font(false, 12, Font.Normal)
    property color color: Tok.t1

    spacing: Metrics.space.xs
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    IconView {
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: 11.5
        color: root.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font: root.font
        color: root.color
        Accessible.ignored: true
    }
}
