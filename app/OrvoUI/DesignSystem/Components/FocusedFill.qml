import QtQuick
import Orvo.DesignSystem

// A control's background: its fill, and over it the keyboard-focus ring at
// the same corner radius while `focused`. Sized by the control.
Item {
    id: root

    property real radius: 0
    property alias color: fill.color
    property alias borderColor: fill.borderColor
    property alias borderWidth: fill.borderWidth
    property bool focused: false

    ContinuousRect {
        id: fill
        anchors.fill: parent
        radius: root.radius
    }
    FocusRing {
        anchors.fill: parent
        radius: root.radius
        visible: root.focused
    }
}
