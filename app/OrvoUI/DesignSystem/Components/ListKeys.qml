pragma Singleton
import QtQuick

// The keys that move a list's current row further than the arrows do: Home
// and End (also with Ctrl) to the first and the last row, Page Up and Page
// Down by a page of rows. For the list's own key handler, which the keys
// reach once its rows let them go, so a text field in a row keeps its Home
// and End:
//
//     Keys.onPressed: event => { if (ListKeys.move(list, event)) event.accepted = true; }
//
// The row it moves to becomes the view's current one, as with the arrows,
// and is brought into view; what the current row means (the focus, the
// keyboard's mark) stays the list's.
//
// It imports no module of the app's, so it makes no cycle with Tok, the
// module's other singleton.
QtObject {
    // Makes the row `event` moves to the current one of `view`, in view;
    // false, and nothing moved, for any other key or a list with no rows.
    function move(view: ListView, event: KeyEvent): bool {
        const count = view.count;
        if (count === 0)
            return false;
        const modifiers = event.modifiers & ~Qt.KeypadModifier;
        const plain = modifiers === Qt.NoModifier;
        const edge = plain || modifiers === Qt.ControlModifier;
        let at = -1;
        if (edge && event.key === Qt.Key_Home)
            at = 0;
        else if (edge && event.key === Qt.Key_End)
            at = count - 1;
        else if (plain && (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown))
            at = pageRow(view, event.key === Qt.Key_PageDown);
        else
            return false;
        view.currentIndex = at;
        view.positionViewAtIndex(at, ListView.Contain);
        return true;
    }

    // The row a page below (or above) the current one. The view moves on a
    // page first, so that the rows there are made. Down goes to the last row
    // that starts within a page below the current one's start, up to the
    // first that starts within a page above it, so that one key undoes the
    // other; rows of any height are counted by their place, not their
    // number.
    function pageRow(view: ListView, down: bool): int {
        const count = view.count;
        const from = Math.max(0, Math.min(view.currentIndex, count - 1));
        const row = view.itemAtIndex(from);
        if (row === null)
            return down ? Math.min(from + 1, count - 1) : Math.max(from - 1, 0);
        const top = view.originY - view.topMargin;
        const bottom = Math.max(top, view.originY + view.contentHeight + view.bottomMargin
                                     - view.height);
        view.contentY = Math.max(top, Math.min(bottom,
                                               view.contentY + (down ? view.height : -view.height)));
        view.forceLayout();
        const y = down ? row.y + view.height : row.y - view.height;
        let at = view.indexAt(row.x + row.width / 2, y);
        if (!down && at >= 0) {
            const above = view.itemAtIndex(at);
            if (above !== null && above.y < y - 0.5)
                at += 1;
        }
        if (at < 0) {
            // Past either end, or in a gap between rows: as many rows as the
            // view holds of the current one's height.
            const rows = Math.max(1, Math.floor(view.height / Math.max(1, row.height)));
            at = down ? from + rows : from - rows;
        }
        // A row taller than the view still moves on by one.
        if (at === from)
            at = down ? from + 1 : from - 1;
        return Math.max(0, Math.min(at, count - 1));
    }
}
