pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The demo flow's speech model page: a choice of two models and a download
// that stands still, kept in the page alone. Nothing reaches the model and
// nothing downloads; Pause and Resume only flip their own label.
Item {
    id: root

    property int choice: 0
    property bool paused: false
    readonly property var options: [
        { name: "Standard", detail: "Fast and light. Great for most meetings on 8 GB computers.",
          tags: ["1.1 GB download", "~1.4 GB RAM", "0.4× real-time"], recommended: true },
        { name: "High accuracy",
          detail: "Better with heavy accents, crosstalk and mixed language.",
          tags: ["3.1 GB download", "~3.2 GB RAM", "0.7× real-time"], recommended: false }
    ]
    readonly property alias pauseButton: pause

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Choose a speech model")

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.block

        StepTitle {
            width: column.width
            title: qsTr("Choose a speech model")
            subtitle: qsTr("Runs entirely on this computer. You can switch any time in Settings › Transcription.")
        }
        Repeater {
            model: root.options
            delegate: ChoiceCard {
                id: option

                required property var modelData
                required property int index

                selected: root.choice === option.index
                restingColor: Tok.surface
                width: column.width
                height: optionColumn.height + optionColumn.y * 2
                radius: Metrics.radius.card
                Accessible.role: Accessible.RadioButton
                Accessible.name: option.modelData.name
                onChosen: root.choice = option.index

                IconView {
                    x: 16
                    y: 14
                    icon: option.selected ? "radio_button_checked" : "radio_button_unchecked"
                    size: 20
                    color: option.selected ? Tok.accentText : Tok.t3
                }
                Column {
                    id: optionColumn
                    x: 16 + 20 + 12
                    y: 14
                    width: option.width - x - Metrics.space.l
                    spacing: Metrics.space.xs

                    Row {
                        spacing: Metrics.space.s
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: option.modelData.name
                            textFormat: Text.PlainText
                            color: Tok.t1
                            Styled.textStyle: Type.BodyStrong
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: option.modelData.recommended
                            text: qsTr("RECOMMENDED FOR THIS COMPUTER")
                            textFormat: Text.PlainText
                            color: Tok.localText
                            font.pixelSize: 10.5 * Environment.uiScale
                            font.weight: Font.Bold
                        }
                    }
                    Text {
                        width: optionColumn.width
                        text: option.modelData.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Control
                    }
                    Flow {
                        width: optionColumn.width
                        spacing: Metrics.space.block
                        Repeater {
                            model: option.modelData.tags
                            delegate: Text {
                                required property string modelData
                                text: modelData
                                textFormat: Text.PlainText
                                color: Tok.t2
                                font.family: Fonts.mono
                                font.pixelSize: Type.size(Type.Label) * Environment.uiScale
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }
        }
        Rectangle {
            width: column.width
            height: download.height + download.y * 2
            radius: Metrics.radius.popover
            color: Tok.fill

            Column {
                id: download
                x: 14
                y: 12
                width: parent.width - x * 2
                spacing: Metrics.space.s

                Item {
                    width: download.width
                    height: Math.max(pause.implicitHeight, 20)

                    IconView {
                        id: downloadIcon
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "downloading"
                        size: 17
                        color: Tok.accentText
                    }
                    Text {
                        anchors.left: downloadIcon.right
                        anchors.leftMargin: Metrics.space.s
                        anchors.right: sizes.left
                        anchors.rightMargin: Metrics.space.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Downloading Standard model")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t1
                        Styled.textStyle: Type.BodyEmphasis
                    }
                    Text {
                        id: sizes
                        anchors.right: pause.left
                        anchors.rightMargin: Metrics.space.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: "418 / 1,100 MB"
                        textFormat: Text.PlainText
                        color: Tok.t1
                        font.family: Fonts.mono
                        font.pixelSize: Type.size(Type.Label) * Environment.uiScale
                        font.weight: Font.Medium
                    }
                    OrvoButton {
                        id: pause
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.paused ? qsTr("Resume") : qsTr("Pause")
                        kind: "secondary"
                        styleHeight: 22
                        paddingX: 8
                        fontSize: Type.size(Type.Label)
                        fontWeight: Font.Normal
                        radius: Metrics.radius.chip
                        onActivated: root.paused = !root.paused
                    }
                }
                ProgressBar {
                    width: download.width
                    height: Metrics.dim.progressBar
                    fraction: 0.38
                    label: qsTr("Model download")
                }
                Text {
                    width: download.width
                    text: qsTr("Keep going, setup continues while it downloads.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Meta
                }
            }
        }
    }
}
