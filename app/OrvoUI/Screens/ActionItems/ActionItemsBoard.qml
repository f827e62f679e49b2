pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The board form: the columns To do, In progress and Done side by side (one
// where the window is narrow, chosen by the screen's picker), each as tall
// as the board at most, its cards scrolling within it. Tab walks every card
// by the columns' order, bringing the next into view, those not made yet
// included.
ScrollView {
    id: boardScroller
    objectName: AccessibilityID.actionItemsBoard

    required property ActionItemsScreenModel screenModel
    required property real padX
    required property bool narrow
    // The screen's width, which sets the columns'.
    required property real screenWidth
    // The menu of `item` (a card's moves and ids) at `at` in `owner`.
    signal cardMenuRequested(var item, Item owner, point at)

    // From the screen's width, not the scroller's: its scroll bars
    // follow the content.
    contentWidth: columnsRow.implicitWidth + 2 * boardScroller.padX
    contentHeight: columnsRow.implicitHeight + 28

    readonly property Flickable flickable: boardScroller.contentItem as Flickable

    readonly property int columnCount: columns.count

    // The columns shown, by their place: each puts itself in as it is
    // made or moves.
    property var shownColumns: []
    // Card `index` of the shown column `column` brought into view and
    // focused; false when there is none.
    function focusCard(column: int, index: int, reason: int): bool {
        const shown = boardScroller.shownColumns[column];
        if (!shown || index < 0 || index >= shown.cardsView.count)
            return false;
        const card = shown.makeCard(index);
        if (card === null)
            return false;
        boardScroller.reveal(card.mapToItem(boardScroller.flickable.contentItem, 0, 0).y,
                             card.height);
        // Shift+Tab comes in at its last stop, the chip after it.
        const stop = reason === Qt.BacktabFocusReason ? card.nextItemInFocusChain(true) : card;
        (stop !== null ? stop : card).forceActiveFocus(reason);
        return true;
    }
    // Tab from card `index` of the shown column `place`: the next card of
    // the column, else the first of the next column (Shift+Tab: the
    // previous, else the last of the previous column); false past the
    // board's first or last card.
    function focusFrom(place: int, index: int, forward: bool): bool {
        const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason;
        const next = index + (forward ? 1 : -1);
        const shown = boardScroller.shownColumns[place];
        if (next >= 0 && shown && next < shown.cardsView.count)
            return boardScroller.focusCard(place, next, reason);
        const step = forward ? 1 : -1;
        for (let at = place + step; at >= 0 && at < boardScroller.columnCount; at += step) {
            const other = boardScroller.shownColumns[at];
            if (other && other.cardsView.count > 0)
                return boardScroller.focusCard(at, forward ? 0 : other.cardsView.count - 1, reason);
        }
        return false;
    }
    // Scrolls the least that shows the content's span [top, top + size).
    function reveal(top: real, size: real) {
        const flick = boardScroller.flickable;
        flick.contentY = ControlRules.revealOffset(flick.contentY, flick.height, flick.contentHeight,
                                                   top, size, 0, 0);
    }

    Row {
        id: columnsRow
        x: boardScroller.padX
        y: 14
        spacing: Metrics.space.block
        readonly property int shown: boardScroller.narrow ? 1 : 3
        readonly property real columnWidth: Math.max(250,
            (boardScroller.screenWidth - 2 * boardScroller.padX - 14 * (shown - 1)) / shown)

        // The columns shown, as keyed rows: a change of the items keeps
        // the columns and their cards, which follow their keyed lists.
        Repeater {
            id: columns
            model: boardScroller.screenModel.columns
            delegate: ActionItemsBoardColumn {
                id: boardColumn
                required property int index
                place: index
                width: columnsRow.columnWidth
                maxHeight: boardScroller.height - columnsRow.y * 2
                screenModel: boardScroller.screenModel
                onShown: place => {
                    const shown = boardScroller.shownColumns.slice();
                    shown[place] = boardColumn;
                    boardScroller.shownColumns = shown;
                }
                onLeaving: (cardIndex, event, forward) => {
                    event.accepted = boardScroller.focusFrom(boardColumn.place, cardIndex, forward);
                }
                onMenuRequested: (item, owner, at) => boardScroller.cardMenuRequested(item, owner, at)
            }
        }
    }
}
