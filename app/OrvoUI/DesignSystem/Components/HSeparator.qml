import QtQuick
import Orvo.DesignSystem

// A one-point rule as wide as its container gives it.
Rectangle {
    implicitHeight: 1
    color: Tok.border
}
