import QtQuick
import Orvo.DesignSystem

// A one-point rule as wide as its container gives it.
Rectangle {
    implicitHeight: Metrics.dim.hairline
    color: Tok.border
}
