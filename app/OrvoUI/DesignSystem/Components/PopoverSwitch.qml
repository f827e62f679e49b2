import QtQuick
import Orvo.DesignSystem

// The switch drawn at the end of a popover's toggle row: an accent track
// with the knob trailing when on, a border-grey one with the knob leading
// when off, easing out over 150 ms (at once under reduce or static motion).
// Drawing only: the row toggles the setting and carries its meaning.
//
//     PopoverRow { title: qsTr("Show originals"); PopoverSwitch { isOn: shown } }
Item {
    id: root

    property bool isOn: false

    readonly property bool animates: !Environment.reduceMotion && !Environment.staticMotion
    readonly property alias knob: knob

    implicitWidth: 28
    implicitHeight: 16
    Accessible.ignored: true

    ContinuousRect {
        anchors.fill: parent
        radius: height / 2
        color: root.isOn ? Tok.accent : Tok.border

        Behavior on color {
            enabled: root.animates
            ColorAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
        }
    }
    Rectangle {
        id: knob
        x: root.isOn ? root.width - width - 2 : 2
        y: 2
        width: 12
        height: width
        radius: width / 2
        color: Tok.onAccent

        Behavior on x {
            enabled: root.animates
            NumberAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
        }
    }
}
