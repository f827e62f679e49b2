pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// The kit's keyboard-focus ring around a rounded control it is laid over
// (anchors.fill the control): a band in the window's colour just outside
// the edge, then a Tok.focusRing ring outside that. The gap parts the ring
// from the control's own fill, so the ring shows as plainly on an accent
// button as on a plain one, and the ring stands off the background around
// it. Takes no hits. A control shows its ring only while it has the
// keyboard's focus, so the lines are made only while the ring is shown.
//
// `inside` draws the same ring within the control's bounds, its outer edge
// on the control's edge: for the rows of a list that clips its sides and
// lays its rows edge to edge, where a ring outside is cut off by the list
// and covered by the next row.
Item {
    id: root

    // The control's own corner radius.
    property real radius: 0
    property bool inside: false

    Accessible.ignored: true

    MadeWhile {
        when: root.visible
        // The ring, and the gap inside it.
        delegate: ContinuousRect {
            id: outline

            readonly property real gap: Metrics.dim.focusGap
            readonly property real ring: Metrics.dim.focusRing

            anchors.fill: root
            anchors.margins: root.inside ? 0 : -(gap + ring)
            radius: root.inside ? root.radius : root.radius + gap + ring
            color: "transparent"
            borderColor: Tok.focusRing
            borderWidth: ring

            ContinuousRect {
                anchors.fill: parent
                anchors.margins: outline.ring
                radius: root.inside ? Math.max(root.radius - outline.ring, 0)
                                    : root.radius + outline.gap
                color: "transparent"
                borderColor: Tok.win
                borderWidth: outline.gap
            }
        }
    }
}
