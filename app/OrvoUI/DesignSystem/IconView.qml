import QtQuick
import Orvo.DesignSystem

// One icon in a square box of `size` points times the UI scale, its glyph
// a fifth smaller than the box and centred in it, in `color` (the primary
// text colour unless the caller tints it). Decoration only: the control
// that holds it carries the accessible name.
Item {
    id: root

    // The icon's raw name ("mic", "delete", ...).
    required property string icon
    required property real size
    property color color: Tok.t1
    readonly property real side: size * Environment.uiScale

    implicitWidth: side
    implicitHeight: side
    Accessible.ignored: true

    IconGlyph {
        anchors.centerIn: parent
        width: root.side
        height: root.side
        name: root.icon
        pixelSize: root.side * 0.8
        color: root.color
    }
}
