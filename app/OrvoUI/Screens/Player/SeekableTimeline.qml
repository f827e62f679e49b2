import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// A thin speaker timeline of the meeting's turns, seekable like the
// waveform; it names itself "Speaker timeline".
Item {
    id: root

    required property MeetingPlayerModel player
    property real spanOpacity: 1
    property string help

    implicitHeight: 4

    PlayerSpeakerColors {
        id: colors
        player: root.player
    }

    SpeakerTimeline {
        anchors.fill: parent
        segments: root.player.segments
        spanOpacity: root.spanOpacity
        colorFor: speakerID => colors.of(speakerID)
    }

    PlayerSeekArea {
        player: root.player
        help: root.help
    }
}
