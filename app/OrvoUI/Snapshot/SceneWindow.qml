pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.Screens

// The main window's content as the app shows it, with the app's own routes:
// the root of every main-window scene. The root view is made only once the
// scene lies in its window at its size, as the app's lies in the main
// window: a sheet already open is a popup that needs the window, and a
// consent card already open pictures the content at its size.
Item {
    id: scene

    Loader {
        anchors.fill: parent
        active: scene.Window.window !== null && scene.width > 0 && scene.height > 0
        // Sized as it is made, before its first bindings run.
        sourceComponent: RootView {
            width: scene.width
            height: scene.height
            routes: MainRoutes {}
        }
    }
}
