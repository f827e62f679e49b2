pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The demo library's side panel beside the glossary: the terms suggested
// from recent meetings, each with its Add, the packs, and a dashed "Add a
// term…" that opens the term sheet for a new term. It scrolls on its own.
Flickable {
    id: side

    required property GlossaryScreenModel screenModel

    contentHeight: sideColumn.implicitHeight + 28
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Rectangle {
        parent: side
        anchors.fill: parent
        z: -1
        color: Tok.bg2
    }
    Hairline {
        parent: side
        edge: Qt.LeftEdge
        color: Tok.border
    }
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: sideColumn
        x: Metrics.space.block
        y: Metrics.space.block
        width: side.width - Metrics.space.block * 2
        spacing: Metrics.space.l

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.snug

            SectionLabel {
                text: qsTr("SUGGESTED FROM RECENT MEETINGS")
                tint: Tok.t2
                weight: Font.Bold
            }
            Repeater {
                model: side.screenModel.suggestions

                GlossarySuggestionCard {
                    Layout.fillWidth: true
                    columnWidth: sideColumn.width
                    screenModel: side.screenModel
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.snug

            SectionLabel {
                text: qsTr("PACKS")
                tint: Tok.t2
                weight: Font.Bold
            }
            Repeater {
                model: side.screenModel.packs

                GlossaryPackRow {
                    Layout.fillWidth: true
                }
            }
        }

        DashedAddButton {
            Layout.fillWidth: true
        }
    }

    // The side panel's dashed "Add a term…" outline.
    component DashedAddButton: AbstractButton {
        id: dashed
        implicitHeight: Metrics.dim.hitTarget
        text: qsTr("Add a term…")
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: side.screenModel.openTerm("")
        Keys.onReturnPressed: side.screenModel.openTerm("")
        Keys.onEnterPressed: side.screenModel.openTerm("")

        background: DashedOutline {}
        contentItem: Text {
            text: dashed.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.frame
            visible: dashed.visualFocus
        }
    }
}
