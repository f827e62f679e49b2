import QtQuick
import Orvo.App
import Orvo.Screens

// The main window's content as the app shows it, with the app's own routes:
// the root of every main-window scene. The root view is made only once the
// scene lies in its window at its size, as the app's lies in the main
// window: a sheet already open is a popup that needs the window.
Item {
    id: scene

    Loader {
        anchors.fill: parent
        active: scene.Window.window !== null && scene.width > 0 && scene.height > 0
        sourceComponent: RootView {
            routes: MainRoutes {}
        }
    }
}
