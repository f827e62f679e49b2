import QtQuick
import Orvo.DesignSystem

// The radio indicator, drawing only: a thick accent ring with a 7-point
// hole when selected, a thin edge when not. The control holding it names
// it and acts.
ContinuousRect {
    property bool selected: false

    implicitWidth: 16
    implicitHeight: implicitWidth
    radius: 8
    color: "transparent"
    borderColor: selected ? Tok.accentButton : Tok.controlEdge
    borderWidth: selected ? 4.5 : 1.5
    Accessible.ignored: true
}
