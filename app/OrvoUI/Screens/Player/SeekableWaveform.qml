import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's waveform by speaker with the playhead and the stretch the
// transcript shows, seekable by click and drag; to assistive technologies a
// static text whose increase and decrease move 10 s without revealing a
// line. It draws exactly the bars it is given.
Item {
    id: root

    required property MeetingPlayerModel player
    property var bars: []
    property bool showsBookmarks: false

    objectName: AccessibilityID.playerWaveform
    implicitHeight: 30
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Audio waveform")
    Accessible.description: player.waveformValue
    Accessible.onIncreaseAction: player.forward()
    Accessible.onDecreaseAction: player.back()

    PlayerSpeakerColors {
        id: colors
        player: root.player
    }

    WaveformView {
        anchors.fill: parent
        bars: root.bars
        position: root.player.position
        bookmarks: root.showsBookmarks ? root.player.bookmarks : []
        viewport: root.player.viewport
        spacing: 1
        colorFor: speakerID => colors.of(speakerID)
        Accessible.ignored: true
    }

    PlayerSeekArea {
        player: root.player
        help: qsTr("Click or drag to jump there. The outlined part is what the transcript shows.")
    }
}
