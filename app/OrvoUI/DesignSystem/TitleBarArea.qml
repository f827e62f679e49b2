import QtQuick
import Orvo.DesignSystem

// The strip a frameless window draws where a title bar would be: the
// sidebar's tone with a hairline along its bottom, moving the window when
// dragged and answering a double click as the desktop's setting names. It
// fills what its caller gives it; assistive tools skip it, as the window
// manager offers the same.
//
//     TitleBarArea { width: parent.width; height: 28 }
Rectangle {
    color: Tok.side
    Accessible.ignored: true

    TitleBarGestures {
        anchors.fill: parent
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: Metrics.dim.hairline
        color: Tok.alpha("border", 0.7)
    }
}
