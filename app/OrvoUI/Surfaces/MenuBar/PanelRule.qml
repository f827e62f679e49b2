import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// The tray panel's separator.
Rectangle {
    Layout.fillWidth: true
    Layout.leftMargin: 6
    Layout.rightMargin: 6
    Layout.topMargin: Metrics.space.xs
    Layout.bottomMargin: Metrics.space.xs
    implicitHeight: 1
    color: Tok.border
}
