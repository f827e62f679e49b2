import QtQuick
import Orvo.DesignSystem

// The kit's keyboard-focus ring around a rounded control it is laid over
// (anchors.fill the control): a 1-point accent line just outside the edge
// and a 3-point soft halo centred 2.5 points out. Takes no hits.
Item {
    id: root

    // The control's own corner radius.
    property real radius: 0

    Accessible.ignored: true

    ContinuousRect {
        anchors.fill: parent
        anchors.margins: -4
        radius: root.radius + 4
        color: "transparent"
        borderColor: Tok.accentSoft
        borderWidth: 3
    }
    ContinuousRect {
        anchors.fill: parent
        anchors.margins: -1
        radius: root.radius + 1
        color: "transparent"
        borderColor: Tok.accent
        borderWidth: Metrics.dim.hairline
    }
}
