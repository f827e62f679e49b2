import QtQuick
import Orvo.DesignSystem

// A one-point vertical rule `length` points long.
Rectangle {
    property real length: 0

    implicitWidth: Metrics.dim.hairline
    implicitHeight: length
    color: Tok.border
}
