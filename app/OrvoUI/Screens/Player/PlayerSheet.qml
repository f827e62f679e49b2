import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The larger player over the bottom of the transcript in narrow windows:
// the meeting's title, the notice of a track that cannot be heard, the
// waveform, the skips around play/pause, and the time, rate and duration.
// "Done", or Escape from any of its buttons, asks the host to close it.
PopShadow {
    id: root

    required property MeetingPlayerModel player
    signal done()

    radius: Metrics.radius.sheet
    implicitHeight: column.implicitHeight + Metrics.space.m + Metrics.space.l
    // The buttons leave Escape unhandled, so it comes up to the sheet; the
    // host gives the sheet the keys when it opens, and a click on it takes
    // them back from whatever lies under it.
    Keys.onEscapePressed: event => {
        event.accepted = true;
        root.done();
    }

    // The sheet is one surface: presses and hovering stop here, so the
    // transcript and the mini player under it neither act nor show their
    // tooltips through it.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: root.forceActiveFocus(Qt.MouseFocusReason)
        onWheel: wheel => wheel.accepted = true
    }

    // Rounded on top only: a square strip covers the lower corners.
    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.sheet
        color: Tok.pop
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: Metrics.radius.sheet
        color: Tok.pop
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.topMargin: Metrics.space.m
        anchors.leftMargin: Metrics.space.l
        anchors.rightMargin: Metrics.space.l
        anchors.bottomMargin: Metrics.space.l
        spacing: Metrics.space.m

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 36
            Layout.preferredHeight: 4
            radius: height / 2
            color: Tok.resolve(Qt.rgba(0, 0, 0, 0.075), Qt.rgba(1, 1, 1, 0.1), null, null)
        }
        RowLayout {
            Layout.fillWidth: true

            Text {
                objectName: AccessibilityID.playerSheetTitle
                Layout.fillWidth: true
                text: root.player.sheetTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Styled.textStyle: Type.BodyStrong
                color: Tok.t1
            }
            OrvoButton {
                objectName: AccessibilityID.playerSheetDone
                text: qsTr("Done")
                kind: "borderless"
                styleHeight: 24
                paddingX: 10
                fontSize: Type.size(Type.Secondary)
                fontWeight: 600
                onActivated: root.done()
            }
        }
        PlayerTrackNotice {
            Layout.fillWidth: true
            player: root.player
        }
        PlayerWaveform {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            player: root.player
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 18

            IconButton {
                objectName: AccessibilityID.playerBack
                iconName: "replay_10"
                size: 22
                color: Tok.t1
                help: root.player.backHelp
                frame: 32
                onActivated: root.player.back()
            }
            PlayButton {
                playing: root.player.isPlaying
                size: 44
                help: root.player.playHelp
                onActivated: root.player.togglePlayback()
            }
            IconButton {
                objectName: AccessibilityID.playerForward
                iconName: "forward_10"
                size: 22
                color: Tok.t1
                help: root.player.forwardHelp
                frame: 32
                onActivated: root.player.forward()
            }
        }
        RowLayout {
            Layout.fillWidth: true

            Text {
                objectName: AccessibilityID.playerTime
                text: root.player.currentTimeText
                textFormat: Text.PlainText
                Styled.textStyle: Type.Mono
                color: Tok.t2
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: root.player.rateText
                textFormat: Text.PlainText
                Styled.textStyle: Type.Mono
                color: Tok.t2
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: root.player.durationText
                textFormat: Text.PlainText
                Styled.textStyle: Type.Mono
                color: Tok.t2
            }
        }
    }
}
