import QtQuick
import QtQuick.Shapes
import Orvo.DesignSystem

// The dashed outline of an "Add…" button: a hairline of the strong border
// colour, 3 on and 3 off, round a frame that fills the item with the
// corners its focus ring has, the stroke's middle half a point in from the
// edges so it stays on the pixel grid.
//
//     AbstractButton { background: DashedOutline {} }
Shape {
    id: root

    readonly property real corner: Metrics.radius.frame
    readonly property real edge: Metrics.dim.hairline / 2

    ShapePath {
        strokeColor: Tok.borderStrong
        strokeWidth: Metrics.dim.hairline
        strokeStyle: ShapePath.DashLine
        // In stroke widths: 3 on, 3 off.
        dashPattern: [3, 3]
        fillColor: "transparent"
        startX: root.corner + root.edge
        startY: root.edge
        PathLine { x: root.width - root.corner - root.edge; y: root.edge }
        PathArc {
            x: root.width - root.edge; y: root.corner + root.edge
            radiusX: root.corner; radiusY: root.corner
        }
        PathLine { x: root.width - root.edge; y: root.height - root.corner - root.edge }
        PathArc {
            x: root.width - root.corner - root.edge; y: root.height - root.edge
            radiusX: root.corner; radiusY: root.corner
        }
        PathLine { x: root.corner + root.edge; y: root.height - root.edge }
        PathArc {
            x: root.edge; y: root.height - root.corner - root.edge
            radiusX: root.corner; radiusY: root.corner
        }
        PathLine { x: root.edge; y: root.corner + root.edge }
        PathArc {
            x: root.corner + root.edge; y: root.edge
            radiusX: root.corner; radiusY: root.corner
        }
    }
}
