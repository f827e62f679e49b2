import QtQuick
import Orvo.DesignSystem

// Work of unknown length: a Tok.accent segment 0.4 of the width sweeping
// across a Tok.fill track every 1.4 s, slow at both ends, hidden beyond
// them between sweeps. The sweep starts when the bar is shown and only if
// neither reduce motion nor static motion is set; with either set, now or
// later, the segment stands still from 0.3 to 0.7 of the width.
Item {
    id: root

    // Where the segment is, in its own widths from the leading edge.
    property real phase: -1
    // Whether the sweep was started when the bar was last shown.
    property bool sweeping: false
    readonly property bool still: !Environment.motionAllowed
    // What is in progress, spoken unchanged.
    property string label: qsTr("In progress")

    Accessible.role: Accessible.ProgressBar
    Accessible.name: root.label

    function appear() {
        sweeping = visible && Environment.motionAllowed;
    }

    Component.onCompleted: appear()
    onVisibleChanged: appear()

    NumberAnimation {
        objectName: AccessibilityID.indeterminateBarSweep
        target: root
        property: "phase"
        from: -1
        to: 2.5
        duration: 1400
        easing: Metrics.motion.easeInOut
        loops: Animation.Infinite
        running: root.sweeping
    }

    CapsuleBar {
        objectName: AccessibilityID.indeterminateBarBar
        anchors.fill: parent
        trackColor: Tok.fill
        fillColor: Tok.accent
        fillWidth: 0.4 * width
        fillX: root.still ? 0.3 * width : 0.4 * width * root.phase
    }
}
