import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// The head of a small sheet: the sheet's icon on a tile of the soft accent,
// then its title (a heading for assistive technologies, in `titleStyle`) over
// a wrapped line of detail, both at the tile's top.
//
//     SheetHeader { Layout.fillWidth: true; icon: "menu_book"
//                   title: draft.title; detail: qsTr("…") }
RowLayout {
    id: root

    required property string icon
    required property string title
    required property string detail
    property int titleStyle: Type.Headline

    spacing: Metrics.space.group

    ContinuousRect {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 36
        implicitHeight: implicitWidth
        radius: 9
        color: Tok.accentSoft

        IconView {
            anchors.centerIn: parent
            icon: root.icon
            size: 20
            color: Tok.accentText
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: Metrics.space.xxs

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            Styled.textStyle: root.titleStyle
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
    }
}
