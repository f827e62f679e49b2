import QtQuick
import Orvo.DesignSystem

// The line still being spoken in a live recording: laid out like a
// finished line, in the faded text colour, with a caret after the words
// that blinks while motion is allowed (steady at full opacity otherwise).
// `time` shows as given, 12 in from its column where it fits.
Item {
    id: root

    property string time
    property string text
    property var metrics: TranscriptRules.standard

    readonly property real fontSize: metrics.fontSize
    readonly property real textPad: fontSize * 0.21
    readonly property bool blinking: blink.running
    readonly property alias caret: caret
    readonly property alias timeLabel: timeLabel

    objectName: AccessibilityID.livePartial
    implicitWidth: metrics.gutter + words.implicitWidth + 2 + caret.width
    implicitHeight: Math.max(metrics.timeLineHeight, Math.max(words.height, caret.y + caret.height)
                             + textPad * 2) + 6

    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Still speaking: ") + root.text

    // A time past the first hour does not fit 12 in: it takes the finished
    // lines' rule and keeps clear of the text.
    TextMetrics {
        id: timeWidth
        text: timeLabel.text
        font: ComponentRules.font(true, root.metrics.timeSize, Font.Medium)
    }
    readonly property var timeFit: TranscriptRules.fitTimeLabel(metrics, timeWidth.advanceWidth,
                                                                 metrics.showsTime ? 12 : 0)

    Text {
        id: timeLabel
        y: 3
        x: root.timeFit.x
        // The type shrinks to the room before the text where it must.
        width: root.timeFit.room
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 4
        height: root.metrics.timeLineHeight
        verticalAlignment: Text.AlignVCenter
        text: root.metrics.showsTime ? root.time : ""
        textFormat: Text.PlainText
        font: ComponentRules.font(true, root.metrics.timeSize, Font.Medium)
        color: Tok.t3
        Accessible.ignored: true
    }

    Item {
        id: textPart
        x: root.metrics.gutter
        y: 3 + root.textPad
        width: Math.max(0, root.width - root.metrics.gutter)

        Text {
            id: words
            width: Math.min(implicitWidth, Math.max(0, textPart.width - 2 - caret.width))
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ComponentRules.font(false, root.fontSize, Font.Normal)
            color: Tok.t3
            Accessible.ignored: true
        }
        // Its bottom sits 3 below the first line's baseline.
        Rectangle {
            id: caret
            x: root.text.length > 0 ? words.width + 2 : 0
            y: Math.max(0, words.baselineOffset + 3 - height)
            width: 2
            height: root.fontSize + 1
            radius: 0.5
            color: Tok.accent
            Accessible.ignored: true

            SequentialAnimation on opacity {
                id: blink
                running: Environment.motionAllowed && root.visible
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 0; duration: 500; easing.type: Easing.Linear }
                NumberAnimation { from: 0; to: 1; duration: 500; easing.type: Easing.Linear }
                onRunningChanged: {
                    if (!running)
                        caret.opacity = 1;
                }
            }
        }
    }
}
