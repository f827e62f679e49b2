import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// The tray panel's separator.
Rectangle {
    Layout.fillWidth: true
    Layout.leftMargin: Metrics.space.snug
    Layout.rightMargin: Metrics.space.snug
    Layout.topMargin: Metrics.space.xs
    Layout.bottomMargin: Metrics.space.xs
    implicitHeight: Metrics.dim.hairline
    color: Tok.border
}
