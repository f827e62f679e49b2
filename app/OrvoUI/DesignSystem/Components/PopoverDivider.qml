import QtQuick
import Orvo.DesignSystem

// A hairline between groups of a popover, inset 4 at the sides, with 5
// above and below.
Item {
    width: parent ? parent.width : implicitWidth
    implicitWidth: rule.x * 2 + rule.height
    implicitHeight: rule.y * 2 + rule.height
    Accessible.ignored: true

    Rectangle {
        id: rule
        x: Metrics.space.xs
        y: Metrics.space.tight
        width: parent.width - Metrics.space.xs * 2
        height: Metrics.dim.hairline
        color: Tok.border
    }
}
