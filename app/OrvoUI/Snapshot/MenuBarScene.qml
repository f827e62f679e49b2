import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The tray panel as its popup shows it, inset from the scene's edges.
Rectangle {
    color: Tok.win

    MenuBarPanel {
        anchors.fill: parent
        anchors.margins: Metrics.space.snug
    }
}
