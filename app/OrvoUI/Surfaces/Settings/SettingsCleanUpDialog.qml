import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The question before old audio is deleted: only "Delete Audio" cleans up;
// Cancel, Escape or a click beside the card leave everything as it is.
Item {
    id: root

    required property SettingsViewModel viewModel

    visible: viewModel.confirmCleanUpAudio
    onVisibleChanged: {
        if (visible) {
            cancel.forceActiveFocus();
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Tok.scrim

        MouseArea {
            anchors.fill: parent
            onClicked: root.viewModel.dismissCleanUp()
        }
    }
    PopShadow {
        anchors.centerIn: parent
        width: Math.min(360, root.width - Metrics.space.l * 2)
        height: content.implicitHeight + content.y * 2
        radius: Metrics.radius.card

        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.card
            color: Tok.pop
            borderColor: Tok.border
            borderWidth: Metrics.dim.hairline
        }
        FocusScope {
            id: content
            x: 20
            y: 20
            width: parent.width - x * 2
            implicitHeight: column.implicitHeight
            focus: root.visible
            // Read as an alert: the question, then what is kept.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: question.text
            Accessible.description: kept.text
            Keys.onEscapePressed: root.viewModel.dismissCleanUp()

            Column {
                id: column
                width: parent.width
                spacing: Metrics.space.s

                Text {
                    id: question
                    width: parent.width
                    text: root.viewModel.cleanUpAudioQuestion
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Type.font(Type.BodyStrong, Environment.uiScale)
                    color: Tok.t1
                }
                Text {
                    id: kept
                    width: parent.width
                    text: qsTr("Transcripts, summaries and action items are kept.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Type.font(Type.Secondary, Environment.uiScale)
                    color: Tok.t2
                }
                Item {
                    width: parent.width
                    height: Metrics.space.s
                }
                Row {
                    anchors.right: parent.right
                    spacing: Metrics.space.s

                    OrvoButton {
                        id: cancel
                        text: qsTr("Cancel")
                        kind: "secondary"
                        Accessible.name: text
                        KeyNavigation.tab: confirm
                        onActivated: root.viewModel.dismissCleanUp()
                    }
                    OrvoButton {
                        id: confirm
                        text: qsTr("Delete Audio")
                        kind: "destructive"
                        Accessible.name: text
                        KeyNavigation.tab: cancel
                        onActivated: root.viewModel.confirmCleanUp()
                    }
                }
            }
        }
    }
}
