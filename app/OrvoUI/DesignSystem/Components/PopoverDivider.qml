import QtQuick
import Orvo.DesignSystem

// A hairline between groups of a popover, inset 4 at the sides, with 5
// above and below.
Item {
    width: parent ? parent.width : implicitWidth
    implicitWidth: 9
    implicitHeight: 11
    Accessible.ignored: true

    Rectangle {
        x: Metrics.space.xs
        y: 5
        width: parent.width - Metrics.space.xs * 2
        height: 1
        color: Tok.border
    }
}
