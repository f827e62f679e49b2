import QtQuick
import Orvo.DesignSystem

// The floating overlay: a frameless tool window above the others, exactly
// as large as what it shows. The shell opens and closes it, gives it its
// mode and the component that draws that mode, and lays beneath that the
// background that drags the window and keeps it at its screen's saved place.
// A content of its own draws its opaque glass, outline and corners over the
// window's own glass, and the shell's rounded mask follows `cornerRadius`.
Window {
    id: overlay
    objectName: "overlay"
    title: "Overlay"
    // A floating panel takes no keys: a click on it leaves them with the
    // window the user types in, and its shortcuts are the app's commands.
    // While it is all that is left of the app (no main window, no tray
    // icon), the shell sets `onlySurface`, and it takes them as a window
    // does, so that the keyboard can still reach Stop.
    property bool onlySurface: false
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
           | (onlySurface ? 0 : Qt.WindowDoesNotAcceptFocus)
    // Opaque where there may be no compositor: a transparent window there
    // shows black where the content's rounded edge is smoothed, and the
    // mask cuts the corners. A Wayland compositor always blends, and there
    // a mask only shapes where the pointer reaches the window.
    color: Qt.platform.pluginName.startsWith("wayland") ? "transparent" : Tok.glass
    width: Math.max(1, body.implicitWidth)
    height: Math.max(1, body.implicitHeight)

    // "compact", "standard" or "ask".
    property string mode: "compact"
    // Shown with `mode` in reach; until one is registered, a plain label.
    property Component content: standIn
    readonly property bool ownContent: content !== standIn
    // The content's own radius when it tells one.
    property real cornerRadius: Metrics.radius.window

    Component {
        id: standIn
        Text {
            padding: Metrics.space.l
            textFormat: Text.PlainText
            color: Tok.t1
            font.pixelSize: Type.size(Type.Body)
        }
    }

    Rectangle {
        visible: !overlay.ownContent
        anchors.fill: parent
        radius: overlay.cornerRadius
        color: Tok.pop
        border.color: Tok.border
        border.width: Metrics.dim.hairline
    }

    // The keys go to the content, so that Escape reaches it also when no
    // control of it has the focus.
    Loader {
        id: body
        anchors.fill: parent
        focus: true
        sourceComponent: overlay.content
        // Either content shows the window's mode.
        onLoaded: {
            item.focus = true;
            if (sourceComponent !== standIn) {
                item.mode = Qt.binding(() => overlay.mode);
                if (item["cornerRadius"] !== undefined)
                    overlay.cornerRadius = Qt.binding(() => item["cornerRadius"]);
            } else
                item.text = Qt.binding(() => overlay.mode);
        }
    }
}
