import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The main window with the floating overlay over its top-trailing corner,
// where the overlay first opens beside a recording.
SceneWindow {
    id: scene

    // "compact", "standard" or "ask".
    property string mode: "standard"

    FloatingOverlayView {
        anchors.top: scene.top
        anchors.topMargin: 52
        anchors.right: scene.right
        anchors.rightMargin: Metrics.space.xl
        width: implicitWidth
        height: implicitHeight
        mode: scene.mode
    }
}
