import QtQuick
import QtQuick.Shapes
import Orvo.DesignSystem

// The ring of a toast's undo window: the arc empties from twelve o'clock
// back towards it as the window runs out, over the whole seconds left.
// `start` is a time on the view executor's clock; the ring redraws on a
// 0.05 s beat from it (1 s under reduce motion) and only while shown.
Item {
    id: ring

    required property real start
    required property real seconds

    readonly property countdownFace reading: ComponentRules.countdown(start, seconds, ticker.now)
    readonly property real progress: reading.progress
    readonly property real shownSeconds: reading.seconds

    objectName: AccessibilityID.toastCountdown
    implicitWidth: 20
    implicitHeight: implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Undo available for %1 seconds").arg(shownSeconds)

    AlignedTicker {
        id: ticker
        start: ring.start
        interval: Environment.reduceMotion ? 1 : 0.05
        running: ring.visible
    }

    Shape {
        anchors.fill: parent
        Accessible.ignored: true

        ShapePath {
            strokeColor: Tok.border
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: 10
                centerY: 10
                radiusX: 10
                radiusY: 10
                startAngle: -90
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: Tok.accentText
            strokeWidth: ring.progress > 0 ? 2 : 0
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 10
                centerY: 10
                radiusX: 10
                radiusY: 10
                startAngle: -90
                sweepAngle: 360 * Math.min(ring.progress, 1)
            }
        }
    }

    Text {
        anchors.centerIn: parent
        // A count in the app's own digits, as every other figure it shows:
        // the locale's would put Arabic-Indic digits into English texts.
        text: ring.shownSeconds.toFixed(0)
        textFormat: Text.PlainText
        font: ComponentRules.font(true, 9 * Environment.uiScale, Font.DemiBold)
        color: Tok.t2
        Accessible.ignored: true
    }
}
