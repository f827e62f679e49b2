import QtQuick
import Orvo.DesignSystem

// The mini players' progress along their top edge: Tok.accent, 2 points
// high, straddling the edge, as wide as the played part.
Rectangle {
    property real position: 0

    objectName: AccessibilityID.playerProgress
    z: 2
    y: -1
    height: 2
    width: parent ? parent.width * Math.max(0, Math.min(position, 1)) : 0
    color: Tok.accent
}
