import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// The memory budget's slider: 200 wide over the stops 0 … lastPosition,
// one step at a time, snapping always; the arrow keys move it. Under it
// the first, two middle and last stops' names, spread over its width.
Column {
    id: root

    property string label
    property string valueText
    property int position: 0
    property int lastPosition: 6
    readonly property alias slider: slider
    // A value the user set, as the slider gives it; the owner rounds and
    // keeps it within the stops.
    signal movedTo(real position)

    spacing: Metrics.space.xxs

    Slider {
        id: slider
        width: 200
        height: 20
        padding: 0
        from: 0
        to: root.lastPosition
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: root.position
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Slider
        Accessible.name: root.label
        Accessible.description: root.valueText
        onMoved: root.movedTo(slider.value)

        background: Item {
            width: slider.availableWidth
            height: slider.availableHeight

            ContinuousRect {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                radius: height / 2
                color: Tok.sel
            }
            ContinuousRect {
                anchors.verticalCenter: parent.verticalCenter
                width: slider.visualPosition * parent.width
                height: 4
                radius: height / 2
                color: Tok.accent
            }
        }
        handle: Item {
            x: slider.visualPosition * (slider.availableWidth - width)
            y: (slider.availableHeight - height) / 2
            width: 16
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
            FocusRing {
                anchors.fill: parent
                radius: width / 2
                visible: slider.visualFocus
            }
        }
    }
    Item {
        width: slider.width
        height: ticks.implicitHeight
        Accessible.ignored: true

        Row {
            id: ticks
            width: parent.width
            spacing: (width - first.implicitWidth - second.implicitWidth - third.implicitWidth
                      - last.implicitWidth) / 3

            Text {
                id: first
                text: qsTr("Auto")
                textFormat: Text.PlainText
                font: Type.font(Type.Footnote, Environment.uiScale)
                color: Tok.t3
            }
            Text {
                id: second
                text: qsTr("2 GB")
                textFormat: Text.PlainText
                font: Type.font(Type.Footnote, Environment.uiScale)
                color: Tok.t3
            }
            Text {
                id: third
                text: qsTr("8 GB")
                textFormat: Text.PlainText
                font: Type.font(Type.Footnote, Environment.uiScale)
                color: Tok.t3
            }
            Text {
                id: last
                text: qsTr("No limit")
                textFormat: Text.PlainText
                font: Type.font(Type.Footnote, Environment.uiScale)
                color: Tok.t3
            }
        }
    }
}
