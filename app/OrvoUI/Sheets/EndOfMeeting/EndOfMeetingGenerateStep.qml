pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Sheets

// The third step of the end-of-meeting sheet: what finishing will do. With
// AI on for the recording, the sections the summary will hold and where
// they go; with it off, that only the transcript is kept. Below, what
// leaves the computer.
Item {
    id: root

    required property EndOfMeetingSheetModel sheetModel

    objectName: AccessibilityID.endOfMeetingGenerate
    implicitWidth: 600
    implicitHeight: column.implicitHeight + column.y * 2

    ColumnLayout {
        id: column
        x: Metrics.inset.sheetSide
        y: 14
        width: parent.width - x * 2
        spacing: Metrics.space.m

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.group

            IconView {
                icon: root.sheetModel.aiEnabled ? "auto_awesome" : "lock"
                size: 18
                color: root.sheetModel.aiEnabled ? Tok.accentText : Tok.localText
            }
            Text {
                Layout.fillWidth: true
                text: root.sheetModel.generateTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: root.sheetModel.templateName
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.block

            ColumnLayout {
                Layout.preferredWidth: 160
                Layout.maximumWidth: 160
                Layout.alignment: Qt.AlignTop
                spacing: Metrics.space.snug

                Repeater {
                    model: root.sheetModel.sections
                    delegate: RowLayout {
                        id: section
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: Metrics.space.snug

                        IconView {
                            icon: "radio_button_unchecked"
                            size: 15
                            color: Tok.t3
                        }
                        Text {
                            Layout.fillWidth: true
                            text: section.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t1
                            Styled.textStyle: Type.Secondary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
            ContinuousRect {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                implicitHeight: Math.max(120, explain.implicitHeight + Metrics.space.group * 2)
                radius: Metrics.radius.banner
                color: Tok.win
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline

                ColumnLayout {
                    id: explain
                    x: 12
                    y: Metrics.space.group
                    width: parent.width - x * 2
                    spacing: Metrics.space.snug

                    Text {
                        Layout.fillWidth: true
                        text: root.sheetModel.explanation
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: fontInfo.pixelSize * 1.25 + 3
                        color: Tok.t1
                        Styled.textStyle: Type.Control
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.sheetModel.countLine
                        textFormat: Text.PlainText
                        color: Tok.t2
                        Styled.textStyle: Type.Mono
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.tight

            IconView {
                icon: "shield"
                size: 14
                color: Tok.t2
            }
            Text {
                Layout.fillWidth: true
                text: root.sheetModel.privacy
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
