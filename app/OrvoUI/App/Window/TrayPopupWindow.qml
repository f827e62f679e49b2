import QtQuick
import Orvo.DesignSystem

// The panel the tray icon opens: a frameless popup as large as what it
// shows, placed by the shell at the icon or the pointer, its corners cut at
// `cornerRadius`.
Window {
    id: panel
    objectName: "trayPanel"
    title: "Orvo"
    flags: Qt.Popup | Qt.FramelessWindowHint
    // Opaque where there may be no compositor: a transparent window there
    // shows black where the content's rounded edge is smoothed, and the
    // mask cuts the corners. A Wayland compositor always blends, and there
    // a mask only shapes where the pointer reaches the window.
    color: Qt.platform.pluginName.startsWith("wayland") ? "transparent" : Tok.glass
    width: Math.max(1, body.implicitWidth)
    height: Math.max(1, body.implicitHeight)

    // Until one is registered, a plain label. A content of its own draws
    // its glass, outline and corners.
    property Component content: standIn
    readonly property bool ownContent: content !== standIn
    // The content's own radius when it tells one; the shell cuts the
    // window's corners at it.
    property real cornerRadius: Metrics.radius.popover

    Component {
        id: standIn
        Text {
            padding: Metrics.space.l
            text: "Orvo"
            textFormat: Text.PlainText
            color: Tok.t1
            font.pixelSize: Type.size(Type.Body)
        }
    }

    Rectangle {
        visible: !panel.ownContent
        anchors.fill: parent
        radius: panel.cornerRadius
        color: Tok.pop
        border.color: Tok.border
        border.width: Metrics.dim.hairline
    }

    // The keys go to the content.
    Loader {
        id: body
        anchors.fill: parent
        focus: true
        sourceComponent: panel.content
        onLoaded: {
            body.item.focus = true;
            if (body.item["cornerRadius"] !== undefined)
                panel.cornerRadius = Qt.binding(() => body.item["cornerRadius"]);
        }
    }
}
