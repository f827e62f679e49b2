import QtQuick
import Orvo.DesignSystem

// Where the waveform goes while the meeting has none yet: a 4-point
// Tok.fill line across the box. It takes no clicks.
Item {
    id: root

    implicitHeight: 26
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Preparing waveform")

    ContinuousRect {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 4
        radius: height / 2
        color: Tok.fill
    }
}
