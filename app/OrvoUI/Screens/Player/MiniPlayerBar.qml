import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The transcript inspector's compact player: play/pause, a short waveform
// and the time, with the progress along the top edge, under the notice of a
// track that cannot be heard; the compact no-audio bar when the audio cannot
// be played. No background of its own.
Item {
    id: root

    required property MeetingPlayerModel player
    readonly property bool playable: player.audioState === "playable"

    implicitHeight: playable ? 44 + notice.room : noAudio.implicitHeight

    NoAudioBar {
        id: noAudio
        anchors.fill: parent
        visible: !root.playable
        compact: true
        player: root.player
    }

    PlayerTrackNotice {
        id: notice
        anchors.top: parent.top
        anchors.left: controls.left
        anchors.right: controls.right
        anchors.topMargin: Metrics.space.s
        visible: root.playable && notice.shown
        player: root.player
    }

    RowLayout {
        id: controls
        anchors.fill: parent
        anchors.leftMargin: Metrics.space.m
        anchors.rightMargin: Metrics.space.m
        anchors.topMargin: Metrics.space.s + notice.room
        anchors.bottomMargin: Metrics.space.s
        spacing: Metrics.space.s
        visible: root.playable

        PlayButton {
            playing: root.player.isPlaying
            size: 28
            help: root.player.playHelp
            onActivated: root.player.togglePlayback()
        }
        PlayerWaveform {
            Layout.fillWidth: true
            Layout.preferredHeight: 26
            player: root.player
        }
        Text {
            objectName: AccessibilityID.playerTime
            text: root.player.currentTimeText
            textFormat: Text.PlainText
            Styled.textStyle: Type.Mono
            color: Tok.t2
        }
    }

    PlayerProgressLine {
        visible: root.playable
        position: root.player.position
    }
    Hairline {
        edge: Qt.TopEdge
        color: Tok.border
    }
}
