import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// The main window: frameless, since its views draw the window's own
// controls. Its content comes with the shell and the root view.
ApplicationWindow {
    objectName: "main"
    width: 1200
    height: 780
    visible: true
    title: "Orvo"
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Tok.win
    // Until the root view lays out a sidebar, content has the whole width.
    WindowLayout.size: Qt.size(width, height)
}
