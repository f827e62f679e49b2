import QtQuick
import Orvo.DesignSystem

// The red strip with its bin behind a swiped row (SwipeToDelete), as full
// as the swipe's `progress` toward deleting.
Item {
    id: strip

    property real progress: 0
    readonly property alias bin: bin

    clip: true

    ContinuousRect {
        anchors.fill: parent
        radius: 8
        color: Tok.alpha("dangerFill", 0.18 + 0.82 * Math.min(Math.max(strip.progress, 0), 1))
    }
    IconView {
        id: bin
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        icon: "delete"
        size: 16
        color: Tok.onAccent
        scale: Environment.reduceMotion ? 1 : 0.7 + 0.5 * strip.progress
        opacity: strip.progress > 0.05 ? 1 : 0
    }
}
