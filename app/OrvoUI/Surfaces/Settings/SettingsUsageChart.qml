pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Orvo.DesignSystem
import Orvo.Surfaces

// A month of daily use: 31 bars rounded at the top, the first week used,
// the warning line 56 above the floor, and under it the first and last day
// around the week's usage caption.
Column {
    id: root

    required property SettingsRowControls controls
    readonly property list<settingsUsageBar> bars: controls.usageBars
    readonly property real barWidth: Math.max(1, (width - 4 * (bars.length - 1)) / bars.length)
    // The bars' full height, and the room above it.
    readonly property real chartHeight: 64
    readonly property real headroom: 6

    spacing: Metrics.space.xs
    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Daily usage")
    Accessible.description: controls.usageCaption

    Item {
        width: root.width
        height: root.chartHeight + root.headroom

        Row {
            y: root.headroom
            height: root.chartHeight
            spacing: Metrics.space.xs

            Repeater {
                model: root.bars.length

                Shape {
                    id: bar
                    required property int index
                    readonly property settingsUsageBar entry: root.bars[index]
                    readonly property real r: Math.min(2, width / 2, height)
                    y: root.chartHeight - height
                    width: root.barWidth
                    height: entry.height
                    ToolTip.visible: hover.hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: entry.tooltip
                    Accessible.ignored: true

                    HoverHandler {
                        id: hover
                    }
                    ShapePath {
                        strokeWidth: -1
                        fillColor: Tok[bar.entry.ink]
                        startX: 0
                        startY: bar.height
                        PathLine { x: 0; y: bar.r }
                        PathArc { x: bar.r; y: 0; radiusX: bar.r; radiusY: bar.r }
                        PathLine { x: bar.width - bar.r; y: 0 }
                        PathArc { x: bar.width; y: bar.r; radiusX: bar.r; radiusY: bar.r }
                        PathLine { x: bar.width; y: bar.height }
                        PathLine { x: 0; y: bar.height }
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            y: parent.height - 56 - 1
            color: Tok.warn
            opacity: 0.9
        }
        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }
    Item {
        width: root.width
        height: caption.implicitHeight

        Text {
            text: qsTr("1 Oct")
            textFormat: Text.PlainText
            font: Type.mono(10.5, Font.Medium)
            color: Tok.t3
        }
        Text {
            id: caption
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.controls.usageCaption
            textFormat: Text.PlainText
            font: Type.mono(10.5, Font.Medium)
            color: Tok.t3
        }
        Text {
            anchors.right: parent.right
            text: qsTr("31 Oct")
            textFormat: Text.PlainText
            font: Type.mono(10.5, Font.Medium)
            color: Tok.t3
        }
    }
}
