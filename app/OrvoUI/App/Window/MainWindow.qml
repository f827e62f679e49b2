import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.App

// The main window, decorated by the desktop: its title bar, buttons, moves
// and resizes are the window manager's (on Wayland through xdg-decoration
// where the compositor offers it). The shell sizes it from the launch
// options; it is no smaller than what its content needs.
ApplicationWindow {
    id: window
    objectName: "main"
    width: Metrics.dim.firstLaunchWindow.width
    height: Metrics.dim.firstLaunchWindow.height
    minimumWidth: Math.max(1, content.implicitWidth)
    minimumHeight: Math.max(1, content.implicitHeight)
    visible: true
    title: "Orvo"
    flags: Qt.Window
    color: Tok.win
    // The views of other modules the root view shows; the shell registers
    // the app's table (Orvo.Screens' MainRoutes.qml).
    property alias routes: content.routes

    RootView {
        id: content
        anchors.fill: parent
    }
}
