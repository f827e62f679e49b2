import QtQuick
import Orvo.DesignSystem

// A one-point rule of `color` along one edge of its parent, inside the
// parent's bounds and over its content: as wide as the parent along the top
// and bottom edges, as tall as it along the leading and trailing ones.
//
//     Item { Hairline { edge: Qt.TopEdge; color: Tok.border } }
Rectangle {
    id: rule

    // Qt.TopEdge, Qt.LeftEdge (leading), Qt.BottomEdge or Qt.RightEdge
    // (trailing).
    property int edge: Qt.TopEdge
    readonly property bool vertical: edge === Qt.TopEdge || edge === Qt.BottomEdge

    z: 1
    x: edge === Qt.RightEdge && parent ? parent.width - Metrics.dim.hairline : 0
    y: edge === Qt.BottomEdge && parent ? parent.height - Metrics.dim.hairline : 0
    width: vertical ? (parent ? parent.width : 0) : Metrics.dim.hairline
    height: vertical ? Metrics.dim.hairline : (parent ? parent.height : 0)
    color: Tok.border
}
