import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// The memory budget's slider: 200 wide over the stops 0 … lastPosition,
// one step at a time, snapping always; the arrow keys move it. Under it
// the names of its two ends, each under its stop. The stops are 30 points
// apart, less than a name is wide: names of the stops between would stand
// over each other, or under a stop they do not name.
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
        // The handle's side, which places the names below too: they read it
        // here, as the handle is made only once the slider is complete.
        readonly property real handleWidth: 16
        // The names Qt's value interface reads the range by.
        readonly property real minimumValue: from
        readonly property real maximumValue: to

        // One stop up or down, as an arrow key moves it, told to the owner
        // as a move of the user's.
        function step(up: bool) {
            const before = slider.value;
            if (up)
                slider.increase();
            else
                slider.decrease();
            if (slider.value !== before)
                slider.moved();
        }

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
        // Qt 6.4 moves no slider on a screen reader's increase or decrease.
        Accessible.onIncreaseAction: slider.step(true)
        Accessible.onDecreaseAction: slider.step(false)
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
            width: slider.handleWidth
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
        id: ticks

        // Where a name stands: centred under the handle's centre at that
        // stop, which is where a click sets it, but not past the track.
        function place(width: real, stop: int): real {
            const along = stop / root.lastPosition;
            const centre = slider.leftPadding + slider.handleWidth / 2
                           + (slider.mirrored ? 1 - along : along)
                             * (slider.availableWidth - slider.handleWidth);
            return Math.max(slider.leftPadding,
                            Math.min(slider.leftPadding + slider.availableWidth - width,
                                     centre - width / 2));
        }

        width: slider.width
        height: first.implicitHeight
        Accessible.ignored: true

        Text {
            id: first
            readonly property int stop: 0
            x: ticks.place(first.width, first.stop)
            text: qsTr("Auto")
            textFormat: Text.PlainText
            font: Type.font(Type.Footnote, Environment.uiScale)
            color: Tok.t3
        }
        Text {
            id: last
            readonly property int stop: root.lastPosition
            x: ticks.place(last.width, last.stop)
            text: qsTr("No limit")
            textFormat: Text.PlainText
            font: Type.font(Type.Footnote, Environment.uiScale)
            color: Tok.t3
        }
    }
}
