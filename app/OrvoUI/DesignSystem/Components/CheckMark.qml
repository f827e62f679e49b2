import QtQuick
import Orvo.DesignSystem

// The check box's drawing: a rounded box filled and edged in the accent
// when checked, edged only when not, and the check glyph, present but
// transparent while unchecked.
ContinuousRect {
    id: root

    property bool checked: false
    property real glyphSize: 9
    readonly property alias glyph: glyph

    color: checked ? Tok.accentButton : "transparent"
    borderColor: checked ? Tok.accentButton : Tok.controlEdge
    borderWidth: 1.5

    IconGlyph {
        id: glyph
        anchors.centerIn: parent
        width: root.glyphSize / 0.8
        height: root.glyphSize / 0.8
        name: "check"
        pixelSize: root.glyphSize
        color: "white"
        opacity: root.checked ? 1 : 0
    }
}
