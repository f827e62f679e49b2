import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// One line of the consent sheet's facts box: a tinted symbol, a heading and
// the explanation under it, read as one element.
Item {
    id: root

    required property string icon
    required property color tint
    required property string title
    required property string detail

    implicitHeight: row.implicitHeight + row.y * 2
    Accessible.role: Accessible.StaticText
    Accessible.name: root.title + ". " + root.detail

    RowLayout {
        id: row
        y: 12
        width: parent.width
        spacing: Metrics.space.m

        Item {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            implicitWidth: 20
            implicitHeight: implicitWidth
            Accessible.ignored: true

            IconView {
                anchors.centerIn: parent
                icon: root.icon
                size: 16
                color: root.tint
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
                color: Tok.t1
                wrapMode: Text.Wrap
                Styled.textStyle: Type.BodyEmphasis
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: root.detail
                textFormat: Text.PlainText
                color: Tok.t2
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Secondary
                Accessible.ignored: true
            }
        }
    }
}
