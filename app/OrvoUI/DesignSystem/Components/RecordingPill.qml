import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// The recording time on the live red capsule; its dot pulses only while
// recording. One accessible element: its name says the state, its
// description is the time.
Rectangle {
    id: root

    required property string time
    required property bool paused
    required property bool animated
    readonly property alias dot: dot
    readonly property string stateName: ComponentRules.recordingPillName(paused)

    implicitWidth: row.implicitWidth + Metrics.space.group * 2
    implicitHeight: 24
    radius: height / 2
    color: Tok.liveSoft
    Accessible.role: Accessible.StaticText
    Accessible.name: stateName
    Accessible.description: time

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Metrics.space.snug
        LiveDot {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            size: 9
            animated: root.animated && !root.paused
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.time
            textFormat: Text.PlainText
            font: ComponentRules.font(true, Type.size(Type.Secondary), Font.DemiBold)
            color: Tok.live
            Accessible.ignored: true
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: stateName
}
