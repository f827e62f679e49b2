pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// The recording's phase at a glance: a spinner and "Starting" or "Saving",
// the live dot and the time while recording, the pause glyph and the time
// while paused, on a 24-point capsule tinted by phase (StatusRules). The
// time is the caller's text and shows only while recording or paused; the
// dot blinks only with `animated` while motion is allowed. One accessible
// element: the phase word, its value the time (or the word again).
Rectangle {
    id: root

    // "starting", "recording", "paused" or "saving".
    required property string phase
    required property string time
    required property bool animated
    readonly property statusPillFace look: StatusRules.statusPill(phase, time)
    readonly property color fg: Tok[look.fg]

    implicitWidth: row.implicitWidth + Metrics.space.group * 2
    implicitHeight: 24
    height: implicitHeight
    radius: height / 2
    color: Tok[look.bg]
    Accessible.role: Accessible.StaticText
    Accessible.name: look.accessibleName
    Accessible.description: look.accessibleValue

    Row {
        id: row
        objectName: AccessibilityID.statusPillRow
        anchors.centerIn: parent
        spacing: Metrics.space.snug

        // Made afresh when the phase moves to it, so the live dot decides
        // its blinking as it shows.
        MadeWhile {
            when: root.look.indicator === "spinner"
            Spinner {
                objectName: AccessibilityID.statusPillIndicator
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                size: root.look.indicatorSize
                color: root.fg
                Accessible.ignored: true
            }
        }
        MadeWhile {
            when: root.look.indicator === "liveDot"
            LiveDot {
                objectName: AccessibilityID.statusPillDot
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                size: root.look.indicatorSize
                animated: StatusRules.statusPillDotBlinks(root.phase, root.animated,
                                                          Environment.motionAllowed)
            }
        }
        MadeWhile {
            when: root.look.indicator === "pauseIcon"
            IconView {
                objectName: AccessibilityID.statusPillIndicator
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                icon: "pause"
                size: root.look.indicatorSize
                color: root.fg
            }
        }
        Text {
            objectName: AccessibilityID.statusPillText
            anchors.verticalCenter: parent.verticalCenter
            visible: text.length > 0
            text: root.look.text
            textFormat: Text.PlainText
            font: root.look.timeFace ? ComponentRules.font(true, Type.size(Type.Secondary), Font.DemiBold)
                                     : Type.font(Type.Label, Environment.uiScale)
            color: root.fg
            Accessible.ignored: true
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.look.tooltip
}
