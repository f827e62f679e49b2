pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvo.DesignSystem

// Work of unknown length: a ring `size` points across with a quarter arc
// turning once every 0.8 s. The turn starts when the spinner is shown and
// only if neither reduce motion nor static motion is set; it is not
// stopped by a flag set later. At rest the arc runs from three to six
// o'clock. Below 3 points nothing is drawn.
//
//     Spinner { size: 14 }                      // Tok.accent on Tok.accentSoft
//     Spinner { size: 14; color: Tok.accentText }   // on that colour at 20 %
Item {
    id: root

    required property real size
    // The arc's colour; unset, Tok.accent on a Tok.accentSoft ring.
    property var color
    property real angle: 0
    // Whether the turn was started when the spinner was last shown.
    property bool turning: false
    readonly property real side: Math.max(size - 2, 0)
    readonly property color arcColor: color !== undefined ? color : Tok.accent
    readonly property color ringColor: color !== undefined ? Qt.rgba(arcColor.r, arcColor.g,
                                                                     arcColor.b, arcColor.a * 0.2)
                                                           : Tok.accentSoft

    implicitWidth: side
    implicitHeight: side
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Generating")

    function appear() {
        turning = visible && Environment.motionAllowed;
    }

    Component.onCompleted: appear()
    onVisibleChanged: appear()

    NumberAnimation {
        objectName: AccessibilityID.spinnerTurn
        target: root
        property: "angle"
        from: 0
        to: 360
        duration: 800
        loops: Animation.Infinite
        running: root.turning
    }

    // One circle's stroke, `sweep` degrees of it from three o'clock.
    component Ring: Shape {
        id: ring

        required property real side
        required property color stroke
        required property int cap
        required property real sweep

        anchors.centerIn: parent
        width: ring.side
        height: ring.side
        antialiasing: true

        ShapePath {
            strokeColor: ring.stroke
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ring.cap

            PathAngleArc {
                centerX: ring.side / 2
                centerY: ring.side / 2
                radiusX: ring.side / 2
                radiusY: ring.side / 2
                startAngle: 0
                sweepAngle: ring.sweep
            }
        }
    }

    // Drawn only while shown: a screen holds several hidden spinners (in
    // buttons, beside texts), and each ring is two shapes.
    MadeWhile {
        when: root.visible

        delegate: Item {
            anchors.fill: parent
            visible: root.size >= 3

            Ring {
                side: root.side
                stroke: root.ringColor
                cap: ShapePath.FlatCap
                sweep: 360
            }
            Ring {
                objectName: AccessibilityID.spinnerArc
                side: root.side
                stroke: root.arcColor
                cap: ShapePath.RoundCap
                sweep: 90
                rotation: root.angle
            }
        }
    }
}
