pragma Singleton
import QtQuick

// The keys that move a scrolled page that has no rows of its own to move
// through: Page Up and Page Down by its height less a line, so the reader
// keeps their place, Home and End (also with Ctrl) to either end. For the
// page's own key handler, which the keys reach once the focused control
// lets them go, so a text field keeps its Home and End:
//
//     Keys.onPressed: event => { if (PageKeys.move(page, event)) event.accepted = true; }
//
// It imports no module of the app's, so it makes no cycle with Tok, the
// module's other singleton.
QtObject {
    // What stays in view of the page before a Page Down: about a line.
    readonly property real kept: 40

    // Moves `flickable` as `event` asks; false, and nothing moved, for any
    // other key.
    function move(flickable: Flickable, event: KeyEvent): bool {
        const modifiers = event.modifiers & ~Qt.KeypadModifier;
        const plain = modifiers === Qt.NoModifier;
        const edge = plain || modifiers === Qt.ControlModifier;
        const top = flickable.originY - flickable.topMargin;
        const bottom = Math.max(top, flickable.originY + flickable.contentHeight
                                     + flickable.bottomMargin - flickable.height);
        let to = flickable.contentY;
        if (edge && event.key === Qt.Key_Home)
            to = top;
        else if (edge && event.key === Qt.Key_End)
            to = bottom;
        else if (plain && (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown))
            to += Math.max(0, flickable.height - kept) * (event.key === Qt.Key_PageDown ? 1 : -1);
        else
            return false;
        flickable.contentY = Math.max(top, Math.min(bottom, to));
        return true;
    }
}
