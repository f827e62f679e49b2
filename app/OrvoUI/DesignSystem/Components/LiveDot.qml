import QtQuick
import Orvo.DesignSystem

// The live red dot. It decides once, when it is made, whether it pulses:
// only when asked and motion is allowed; later changes neither start nor
// stop the pulse.
Rectangle {
    id: root

    required property real size
    required property bool animated
    readonly property bool pulsing: pulse.running

    width: size
    height: size
    radius: size / 2
    color: Tok.live
    Accessible.ignored: true

    SequentialAnimation on opacity {
        id: pulse
        running: false
        loops: Animation.Infinite
        NumberAnimation { to: 0.3; duration: 800; easing.type: Easing.InOutQuad }
        NumberAnimation { to: 1; duration: 800; easing.type: Easing.InOutQuad }
    }

    Component.onCompleted: {
        if (animated && Environment.motionAllowed)
            pulse.start();
    }
}
