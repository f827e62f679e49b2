pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The ask bar under the live transcript: a one-line field for a question
// about the meeting so far and, in a window large enough, the catch-up
// prompts as chips. Return or the send button asks; the field empties only
// once the model took the question, so a refused one can be sent again.
Rectangle {
    id: root

    // The live screen's, shared with the answer over the transcript.
    required property CatchUpPresenter presenter
    property real windowWidth: Window.width
    property real windowHeight: Window.height
    readonly property bool showsPrompts: root.presenter.showsPrompts(windowWidth, windowHeight)
    readonly property alias question: field.text

    function send() {
        if (root.presenter.send(field.text)) {
            field.text = "";
        }
    }

    color: Tok.win
    implicitHeight: column.implicitHeight + Metrics.space.group + Metrics.space.m
    implicitWidth: column.implicitWidth + Metrics.space.l * 2

    Hairline {
        edge: Qt.TopEdge
        color: Tok.border
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: Metrics.space.l
        anchors.rightMargin: Metrics.space.l
        anchors.topMargin: Metrics.space.group
        anchors.bottomMargin: Metrics.space.m
        spacing: Metrics.space.s

        ContinuousRect {
            id: fieldRow
            Layout.fillWidth: true
            implicitHeight: 34
            radius: 9
            color: Tok.surface
            borderWidth: Metrics.dim.hairline
            borderColor: field.activeFocus ? Tok.accent : Tok.borderStrong
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Ask about this meeting")

            TapHandler {
                onTapped: field.forceActiveFocus()
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Metrics.space.group
                anchors.rightMargin: Metrics.space.group
                spacing: Metrics.space.s

                IconView {
                    icon: "auto_awesome"
                    size: 17
                    color: Tok.accentText
                }
                TextField {
                    id: field
                    objectName: AccessibilityID.liveAskField
                    Layout.fillWidth: true
                    placeholderText: qsTr("Ask about this meeting…")
                    placeholderTextColor: Tok.t3
                    color: Tok.t1
                    Styled.textStyle: Type.Body
                    background: null
                    leftPadding: 0
                    rightPadding: 0
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Ask about this meeting")
                    Keys.onReturnPressed: root.send()
                    Keys.onEnterPressed: root.send()
                }
                IconButton {
                    objectName: AccessibilityID.liveAskSend
                    visible: field.text.length > 0
                    iconName: "send"
                    size: 15
                    color: Tok.accentText
                    help: qsTr("Ask")
                    frame: 24
                    onActivated: root.send()
                }
            }
        }

        FlowRow {
            objectName: AccessibilityID.liveCatchUpPrompts
            visible: root.showsPrompts
            Layout.fillWidth: true
            spacing: Metrics.space.snug

            Repeater {
                model: root.showsPrompts ? root.presenter.prompts : []

                Chip {
                    required property catchUpChip modelData
                    objectName: AccessibilityID.liveCatchUpPrompt(Number(modelData.prompt))
                    label: modelData.label
                    selected: false
                    onAction: root.presenter.askPrompt(Number(modelData.prompt))
                }
            }
        }
    }
}
