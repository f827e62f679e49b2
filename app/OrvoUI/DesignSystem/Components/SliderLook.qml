import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The look of a slider, drawn without input: a 140-point rail filled to
// `fraction` (not clamped), the knob centred on the fill's end, and the
// value beside it. A screen reader meets a slider it cannot move, named
// `label`, from 0 to 1 at the fraction, with the value as its description.
Row {
    id: root

    property real fraction: 0
    property string value
    property string label
    readonly property alias rail: rail
    readonly property alias filled: filled
    readonly property alias knob: knob
    // The rail's length and thickness, and the knob's side, which the
    // rail's row is as tall as.
    readonly property real railLength: 140
    readonly property real railThickness: 4
    readonly property real knobSide: 16

    spacing: Metrics.space.s

    // A slider underneath, whose range and value Qt reports, disabled as
    // the look takes no input.
    T.Slider {
        // The names Qt's value interface reads the range by.
        readonly property real minimumValue: from
        readonly property real maximumValue: to

        enabled: false
        focusPolicy: Qt.NoFocus
        padding: 0
        from: 0
        to: 1
        value: root.fraction
        width: root.railLength
        height: root.knobSide
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: root.label
        Accessible.description: root.value

        ContinuousRect {
            id: rail
            anchors.verticalCenter: parent.verticalCenter
            width: root.railLength
            height: root.railThickness
            radius: height / 2
            color: Tok.sel
        }
        ContinuousRect {
            id: filled
            anchors.verticalCenter: parent.verticalCenter
            width: root.fraction * root.railLength
            height: root.railThickness
            radius: height / 2
            color: Tok.accent
        }
        // The knob and, a point below it, its soft shadow.
        Item {
            id: knob
            x: root.fraction * root.railLength - width / 2
            width: root.knobSide
            height: width

            ShadowImage {
                look: ShadowImages.drop(8, 0.25, 1.5, 1)
            }
            ContinuousRect {
                anchors.fill: parent
                radius: width / 2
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
        font: ComponentRules.font(true, Type.size(Type.Label), Font.Medium)
        color: Tok.t2
        Accessible.ignored: true
    }
}
