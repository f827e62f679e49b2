pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One column of the action items' board: its dot, title and count over its
// cards, which scroll within it once they outgrow the board; it makes only
// the cards in view. It takes the cards dropped on it, tinted while a drag
// is over it.
ContinuousRect {
    id: column
    required property string key
    required property int status
    required property string title
    required property string dotTone
    required property int count
    required property string label
    required property ActionBoardCards cards
    required property ActionItemsScreenModel screenModel
    // Its place among the columns shown.
    property int place: 0
    // The height the board gives it: past that its cards scroll (never
    // less than the column's least height).
    required property real maxHeight
    readonly property alias cardsView: cardsList
    // The column at `place` is shown; the board lists it there.
    signal shown(int place)
    // Tab past card `index` (Shift+Tab before it, `forward` false): the
    // board accepts `event` when it focuses another card.
    signal leaving(int index, var event, bool forward)
    // The menu of `item` (a card's moves and ids) at `at` in `owner`.
    signal menuRequested(var item, Item owner, point at)

    onPlaceChanged: column.shown(column.place)
    Component.onCompleted: column.shown(column.place)

    // Card `index` scrolled whole into the column's view and made if it
    // was not; null when there is none.
    function makeCard(index: int): Item {
        cardsList.positionViewAtIndex(index, ListView.Contain);
        cardsList.forceLayout();
        return cardsList.itemAtIndex(index);
    }
    readonly property real leastHeight: 300
    readonly property bool targeted: column.screenModel.dropTarget === column.status
    objectName: AccessibilityID.actionItemsColumn(column.key)
    implicitHeight: Math.max(column.leastHeight, cardsColumn.implicitHeight + cardsColumn.y * 2)
    radius: Metrics.radius.popover
    color: column.targeted ? Tok.accentSoft : Tok.bg2
    borderColor: column.targeted ? Tok.accent : Tok.alpha("accent", 0)
    borderWidth: 1.5
    Accessible.role: Accessible.Grouping
    Accessible.name: column.label

    DropArea {
        anchors.fill: parent
        keys: ["application/x-orvo-action-item"]
        onEntered: drag => {
            const type = "application/x-orvo-action-item";
            if (!column.screenModel.takesDrop(type, drag.getDataAsArrayBuffer(type))) {
                drag.accepted = false;
                return;
            }
            column.screenModel.dragEntered(column.status);
        }
        onExited: column.screenModel.dragLeft(column.status)
        onDropped: drop => {
            const type = "application/x-orvo-action-item";
            const accepted = column.screenModel.dropData(column.status, type,
                                                  drop.getDataAsArrayBuffer(type));
            if (accepted)
                drop.acceptProposedAction();
            else
                drop.accepted = false;
        }
    }

    ColumnLayout {
        id: cardsColumn
        x: Metrics.space.group
        y: Metrics.space.group
        width: parent.width - x * 2
        spacing: Metrics.space.s

        RowLayout {
            Layout.leftMargin: Metrics.space.xs
            Layout.topMargin: Metrics.space.xxs
            Layout.bottomMargin: Metrics.space.xxs
            spacing: Metrics.space.snug
            Rectangle {
                implicitWidth: 8
                implicitHeight: implicitWidth
                radius: implicitWidth / 2
                color: Tok[column.dotTone]
            }
            Text {
                text: column.title
                textFormat: Text.PlainText
                font: ComponentRules.font(false, Type.size(Type.Control), Font.Bold)
                color: Tok.t1
            }
            Text {
                text: column.count
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Control
            }
        }
        // Where the cards show: the list below clips to it, reaching past
        // it by a focus ring's halo.
        Item {
            id: cardsPlace
            Layout.fillWidth: true
            Layout.preferredHeight: cardsList.height
            visible: cardsList.count > 0
        }
    }
    Item {
        id: cardsWindow
        readonly property real ring: Metrics.space.xs
        x: cardsColumn.x + cardsPlace.x - cardsWindow.ring
        y: cardsColumn.y + cardsPlace.y - cardsWindow.ring
        width: cardsPlace.width + cardsWindow.ring * 2
        height: cardsPlace.height + cardsWindow.ring * 2
        visible: cardsPlace.visible
        clip: true

        // No taller than its cards, nor than the board leaves the column:
        // past that they scroll, and only those in view are made.
        ListView {
            id: cardsList
            x: cardsWindow.ring
            y: cardsWindow.ring
            width: cardsPlace.width
            height: Math.min(cardsList.contentHeight,
                             Math.max(0, Math.max(column.leastHeight, column.maxHeight)
                                         - cardsColumn.y * 2 - cardsPlace.y))
            spacing: Metrics.space.s
            boundsBehavior: Flickable.StopAtBounds
            // The cards take the keys; Tab walks them (the board's
            // focusFrom).
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            // None made ahead, but those reaching into the ring's room.
            cacheBuffer: 0
            displayMarginBeginning: cardsWindow.ring
            displayMarginEnd: cardsWindow.ring
            model: column.cards

            ScrollBar.vertical: ScrollBar {}

            delegate: ActionItemsBoardCard {
                id: card
                width: cardsList.width
                screenModel: column.screenModel
                onLeaving: (event, forward) => column.leaving(card.index, event, forward)
                onMenuRequested: (item, owner, at) => column.menuRequested(item, owner, at)
            }
        }
    }
}
