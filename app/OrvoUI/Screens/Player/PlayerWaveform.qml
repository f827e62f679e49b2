import QtQuick
import Orvo.Screens

// The player's waveform where it shows one: the seekable waveform while the
// meeting has bars, else the placeholder line in its place. It reads the
// model's 150 `fullBars` when `full`, else its 75 `miniBars`; the owner
// sizes it.
//
//     PlayerWaveform { Layout.fillWidth: true; Layout.preferredHeight: 26
//         player: root.player }
Item {
    id: root

    required property MeetingPlayerModel player
    property bool full: false

    implicitHeight: waveform.visible ? waveform.implicitHeight : placeholder.implicitHeight

    // The model's bars are read in place: passed on through a `var`
    // property, the compiled bindings lose them.
    SeekableWaveform {
        id: waveform
        anchors.fill: parent
        visible: (root.full ? root.player.fullBars : root.player.miniBars) !== null
        player: root.player
        bars: (root.full ? root.player.fullBars : root.player.miniBars) ?? []
    }
    WaveformPlaceholder {
        id: placeholder
        anchors.fill: parent
        visible: (root.full ? root.player.fullBars : root.player.miniBars) === null
    }
}
