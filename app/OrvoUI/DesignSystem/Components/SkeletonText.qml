pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// Grey placeholder bars while a text is being produced: `lines` bars 9
// points high, 6 apart, the last `lastWidth` of the width (unclamped, so
// above 1 it overhangs), every other the full width. Shown with motion
// allowed they pulse between full opacity and 0.55, 0.9 s each way; with
// reduce motion or static motion, then or later, they stay at full
// opacity. Any count below 1 draws one bar.
Column {
    id: root

    property int lines: 3
    property real lastWidth: 0.6
    readonly property int count: StatusRules.skeletonLineCount(lines)
    // Whether the pulse was started when the view was shown.
    property bool pulsing: false
    property real barOpacity: 1

    spacing: Metrics.space.snug
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Loading")

    function appear() {
        pulsing = visible && Environment.motionAllowed;
    }

    Component.onCompleted: appear()
    onVisibleChanged: appear()

    SequentialAnimation {
        running: root.pulsing
        loops: Animation.Infinite
        NumberAnimation {
            target: root; property: "barOpacity"; to: 0.55; duration: 900
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: root; property: "barOpacity"; to: 1; duration: 900
            easing.type: Easing.InOutQuad
        }
    }

    Repeater {
        model: root.count

        Item {
            id: bar
            required property int index

            width: root.width
            height: 9
            Accessible.ignored: true

            ContinuousRect {
                objectName: AccessibilityID.skeletonBar(bar.index)
                width: bar.width * StatusRules.skeletonBarFraction(bar.index, root.lines,
                                                                   root.lastWidth)
                height: 9
                radius: 3
                color: Tok.fill
                opacity: Environment.motionAllowed ? root.barOpacity : 1
            }
        }
    }
}
