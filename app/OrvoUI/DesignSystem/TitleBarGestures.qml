import QtQuick
import Orvo.DesignSystem

// The title bar's gestures over the area it fills: a drag moves the window,
// a double click does what the desktop's setting names. Lay it under the
// bar's content: a press on empty space or on a plain text falls through to
// it, while a control above it keeps its presses and its drags (a field's
// selection, a slider), which the drag never takes over.
Item {
    id: root

    WindowControls {
        id: controls
    }

    DragHandler {
        target: null
        acceptedButtons: Qt.LeftButton
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType
                         | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: {
            if (active) {
                controls.startMove();
            }
        }
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: controls.performDoubleClick()
    }
}
