import QtQuick
import QtQuick.Shapes

// The four-colour G of the Google sign-in button, drawn from four arcs and
// a bar in the s x s square at the top-left corner (s the smaller side),
// the stroke a fifth of s. Its colours are fixed, alike in light and dark.
// Decoration only: the button carries the spoken text.
Shape {
    id: mark

    readonly property real side: Math.min(width, height)
    readonly property real stroke: 0.2 * side
    readonly property real radius: (side - stroke) / 2
    readonly property color blue: Qt.rgba(0.26, 0.52, 0.96, 1)
    readonly property color green: Qt.rgba(0.20, 0.66, 0.33, 1)
    readonly property color yellow: Qt.rgba(0.98, 0.74, 0.02, 1)
    readonly property color red: Qt.rgba(0.92, 0.26, 0.21, 1)

    Accessible.ignored: true
    antialiasing: true

    // Clockwise on screen from each start angle, in this order.
    ShapePath {
        strokeColor: mark.blue
        strokeWidth: mark.stroke
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10

        PathAngleArc {
            centerX: mark.side / 2
            centerY: mark.side / 2
            radiusX: mark.radius
            radiusY: mark.radius
            startAngle: -40
            sweepAngle: 85
        }
    }

    ShapePath {
        strokeColor: mark.green
        strokeWidth: mark.stroke
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10

        PathAngleArc {
            centerX: mark.side / 2
            centerY: mark.side / 2
            radiusX: mark.radius
            radiusY: mark.radius
            startAngle: 45
            sweepAngle: 90
        }
    }

    ShapePath {
        strokeColor: mark.yellow
        strokeWidth: mark.stroke
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10

        PathAngleArc {
            centerX: mark.side / 2
            centerY: mark.side / 2
            radiusX: mark.radius
            radiusY: mark.radius
            startAngle: 135
            sweepAngle: 65
        }
    }

    ShapePath {
        strokeColor: mark.red
        strokeWidth: mark.stroke
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10

        PathAngleArc {
            centerX: mark.side / 2
            centerY: mark.side / 2
            radiusX: mark.radius
            radiusY: mark.radius
            startAngle: 200
            sweepAngle: 120
        }
    }

    // The bar, over the arcs.
    ShapePath {
        strokeColor: mark.blue
        strokeWidth: mark.stroke
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap

        PathMove {
            x: mark.side / 2
            y: mark.side / 2
        }
        PathLine {
            x: mark.side
            y: mark.side / 2
        }
    }
}
