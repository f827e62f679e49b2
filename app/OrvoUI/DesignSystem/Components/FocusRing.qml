pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// The kit's keyboard-focus ring around a rounded control it is laid over
// (anchors.fill the control): a 1-point accent line just outside the edge
// and a 3-point soft halo centred 2.5 points out. Takes no hits. A control
// shows its ring only while it has the keyboard's focus, so the lines are
// made only while the ring is shown.
Item {
    id: root

    // The control's own corner radius.
    property real radius: 0

    Accessible.ignored: true

    MadeWhile {
        when: root.visible
        // The halo, and the line over it.
        delegate: ContinuousRect {
            anchors.fill: root
            anchors.margins: -4
            radius: root.radius + 4
            color: "transparent"
            borderColor: Tok.accentSoft
            borderWidth: 3

            ContinuousRect {
                anchors.fill: parent
                anchors.margins: 3
                radius: root.radius + 1
                color: "transparent"
                borderColor: Tok.accent
                borderWidth: Metrics.dim.hairline
            }
        }
    }
}
