import QtQuick
import Orvo.DesignSystem

// The look of a slider, drawn without input: a 140-point rail filled to
// `fraction` (not clamped), the knob centred on the fill's end, and the
// value beside it.
Row {
    id: root

    property real fraction: 0
    property string value
    readonly property alias rail: rail
    readonly property alias filled: filled
    readonly property alias knob: knob

    spacing: Metrics.space.s
    Accessible.ignored: true

    Item {
        width: 140
        height: 16
        anchors.verticalCenter: parent.verticalCenter

        ContinuousRect {
            id: rail
            anchors.verticalCenter: parent.verticalCenter
            width: 140
            height: 4
            radius: 2
            color: Tok.sel
        }
        ContinuousRect {
            id: filled
            anchors.verticalCenter: parent.verticalCenter
            width: root.fraction * 140
            height: 4
            radius: 2
            color: Tok.accent
        }
        // The knob and, a point below it, its soft shadow.
        Item {
            id: knob
            x: root.fraction * 140 - 8
            width: 16
            height: 16

            ShadowImage {
                look: ShadowImages.drop(8, 0.25, 1.5, 1)
            }
            ContinuousRect {
                anchors.fill: parent
                radius: 8
                color: "white"
                borderColor: Qt.rgba(0, 0, 0, 0.2)
                borderWidth: 0.5
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        horizontalAlignment: Text.AlignRight
        text: root.value
        textFormat: Text.PlainText
        font: ComponentRules.font(true, 11.5, Font.Medium)
        color: Tok.t2
    }
}
