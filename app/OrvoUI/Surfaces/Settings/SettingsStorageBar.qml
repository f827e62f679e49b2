pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The mock table's storage bar: three fixed slices in a capsule and their
// legend.
Column {
    id: root

    required property SettingsRowControls controls
    // No widths until the row hands over its controls (made on demand).
    readonly property var widths: controls ? controls.fixedStorageWidths(width) : [0, 0, 0]
    readonly property var slices: [
        {ink: "accent", label: qsTr("Audio 1.6 GB")},
        {ink: "local", label: qsTr("Transcripts 120 MB")},
        {ink: "t3", label: qsTr("Models 4.2 GB")}
    ]

    spacing: Metrics.space.s
    Accessible.role: Accessible.Chart
    Accessible.name: slices.map((slice) => slice.label).join(", ")

    Item {
        id: bar
        width: root.width
        height: 10
        Accessible.ignored: true

        Row {
            spacing: Metrics.space.xxs

            Repeater {
                model: root.slices.length

                SettingsBarSlice {
                    required property int index
                    width: root.widths[index] !== undefined ? root.widths[index] : 0
                    height: bar.height
                    tint: Tok[root.slices[index].ink]
                    first: index === 0
                    last: index === root.slices.length - 1
                }
            }
        }
    }
    Flow {
        width: root.width
        spacing: Metrics.space.l
        Accessible.ignored: true

        Repeater {
            model: root.slices.length

            Row {
                id: item
                required property int index
                spacing: Metrics.space.tight

                ContinuousRect {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: width
                    radius: 2
                    color: Tok[root.slices[item.index].ink]
                }
                Text {
                    text: root.slices[item.index].label
                    textFormat: Text.PlainText
                    font: Type.font(Type.Meta, Environment.uiScale)
                    color: Tok.t2
                }
            }
        }
    }
}
