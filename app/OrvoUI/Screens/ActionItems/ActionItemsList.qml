pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The list form: the items grouped by meeting, or the note of an empty
// list. It makes only the lines in view; the rows take the keys, and Tab
// walks them, bringing the next into view.
Item {
    id: pane

    required property ActionItemsScreenModel screenModel
    required property real padX
    required property int sizeClass
    required property bool narrow
    required property var columns
    // The menu of the row of `itemID`, at `at` in `owner`.
    signal rowMenuRequested(string itemID, Item owner, point at)

    // The row after (or before) line `index` that takes the focus, brought
    // into view and focused on its first stop (its last one going back);
    // false when there is none.
    function focusNextRow(index: int, forward: bool): bool {
        const view = listView;
        const step = forward ? 1 : -1;
        for (let at = index + step; at >= 0 && at < view.count; at += step) {
            view.positionViewAtIndex(at, ListView.Contain);
            view.forceLayout();
            const line = view.itemAtIndex(at) as ActionItemsLine;
            if (line === null)
                return false;
            const stop = forward ? line.firstStop() : line.lastStop();
            if (stop !== null) {
                stop.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                return true;
            }
        }
        return false;
    }

    EmptyLibraryNote {
        visible: pane.screenModel.listEmpty
        x: pane.padX
        y: 6
        width: parent.width - pane.padX * 2
        height: 320
        title: pane.screenModel.emptyTitle
        detail: pane.screenModel.emptyDetail
    }
    ListView {
        id: listView
        objectName: AccessibilityID.actionItemsList
        anchors.fill: parent
        topMargin: Metrics.space.snug
        bottomMargin: Metrics.space.xl
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The rows take the keys; Tab walks them (focusNextRow).
        keyNavigationEnabled: false
        // No highlight to follow the current line: the view's unseen
        // one would grow to the row's width at its resize speed,
        // drawing frames for seconds after the screen shows.
        highlightFollowsCurrentItem: false
        // None made ahead: each would be one more frame after the
        // screen shows.
        cacheBuffer: 0
        model: pane.screenModel.lines
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Action items")

        ScrollBar.vertical: ScrollBar {}

        delegate: ActionItemsLine {
            id: line
            screenModel: pane.screenModel
            padX: pane.padX
            sizeClass: pane.sizeClass
            narrow: pane.narrow
            columns: pane.columns
            onMenuRequested: (itemID, owner, at) => pane.rowMenuRequested(itemID, owner, at)
            onLeaving: (event, forward) => {
                event.accepted = pane.focusNextRow(line.index, forward);
            }
        }
    }
}
