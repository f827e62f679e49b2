pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// The glossary table's pinned header: the column titles at the widths of
// the table rows' cells, the two shared columns' given by the screen.
Rectangle {
    id: header

    required property real aliasesWidth
    required property real definitionWidth

    implicitHeight: 30
    color: Tok.win

    Row {
        x: 20
        height: parent.height
        spacing: Metrics.space.group

        Repeater {
            model: [
                {title: qsTr("Term"), width: 110, trailing: false},
                {title: qsTr("Type"), width: 84, trailing: false},
                {title: qsTr("Aliases · mis-hearings"), width: header.aliasesWidth, trailing: false},
                {title: qsTr("Definition"), width: header.definitionWidth, trailing: false},
                {title: qsTr("Lang"), width: 58, trailing: false},
                {title: qsTr("Seen"), width: 50, trailing: true}
            ]

            Text {
                required property var modelData
                width: modelData.width
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                horizontalAlignment: modelData.trailing ? Text.AlignRight : Text.AlignLeft
                text: modelData.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t2
                Styled.textStyle: Type.Caption
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
}
