import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// A row of the sample editor's section list: the drag handle, the title
// over its instruction, and the remove button, which asks the editor to
// remove the row's sections.
Card {
    id: sectionRow
    required property templateSection modelData
    readonly property alias removeButton: removeButton
    signal removeRequested()

    implicitHeight: rowContent.implicitHeight + rowContent.y * 2
    radius: Metrics.radius.frame
    fill: Tok.surface
    border: Tok.border

    RowLayout {
        id: rowContent
        x: Metrics.space.s
        y: Metrics.space.s
        width: parent.width - x * 2
        spacing: Metrics.space.s

        Item {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 18
            Layout.preferredHeight: Layout.preferredWidth

            IconView {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 2
                icon: "drag_indicator"
                size: 16
                color: Tok.t3
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: Metrics.space.xxs

            Text {
                Layout.fillWidth: true
                text: sectionRow.modelData.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
            }
            Text {
                Layout.fillWidth: true
                text: sectionRow.modelData.instruction
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
        }
        IconButton {
            id: removeButton
            Layout.alignment: Qt.AlignTop
            iconName: "remove_circle"
            size: 16
            color: Tok.t3
            help: "Remove section"
            frame: 22
            Accessible.name: "Remove section " + sectionRow.modelData.title
            onActivated: sectionRow.removeRequested()
        }
    }
}
