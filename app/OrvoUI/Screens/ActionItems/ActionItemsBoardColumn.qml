pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One column of the action items' board: its dot, title and count over its
// cards, of which it makes only those the board shows. It takes the cards
// dropped on it, tinted while a drag is over it.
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
    // Its place among the columns shown, the board's scroller and where
    // the columns begin in the board's content.
    property int place: 0
    property Flickable flickable: null
    property real contentTop: 0
    readonly property alias cardsView: cardsList
    // The column at `place` is shown; the board lists it there.
    signal shown(int place)
    // The board scrolls the least that shows its span [top, top + size).
    signal revealRequested(real top, real size)
    // Tab past card `index` (Shift+Tab before it, `forward` false): the
    // board accepts `event` when it focuses another card.
    signal leaving(int index, var event, bool forward)
    // The menu of `item` (a card's moves and ids) at `at` in `owner`.
    signal menuRequested(var item, Item owner, point at)

    onPlaceChanged: column.shown(column.place)
    Component.onCompleted: column.shown(column.place)

    // Card `index`, made if it was not: the board scrolls to where it
    // lands, next to a card made already (or at either end).
    function makeCard(index: int): Item {
        const made = cardsList.itemAtIndex(index);
        if (made !== null)
            return made;
        const above = cardsList.itemAtIndex(index - 1);
        const below = cardsList.itemAtIndex(index + 1);
        const at = above !== null ? above.y + above.height + cardsList.spacing
            : below !== null ? below.y - cardsList.spacing - 1
            : index === 0 ? 0 : cardsList.contentHeight - 1;
        column.revealRequested(cardsList.listTop + at, 1);
        cardsList.forceLayout();
        return cardsList.itemAtIndex(index);
    }
    readonly property bool targeted: column.screenModel.dropTarget === column.status
    objectName: AccessibilityID.actionItemsColumn(column.key)
    implicitHeight: Math.max(300, cardsColumn.implicitHeight + cardsColumn.y * 2)
    radius: Metrics.radius.popover
    color: column.targeted ? Tok.accentSoft : Tok.bg2
    borderColor: column.targeted ? Tok.accent : Tok.alpha("accent", 0)
    borderWidth: 1.5
    Accessible.role: Accessible.Grouping
    Accessible.name: column.label

    DropArea {
        anchors.fill: parent
        keys: ["application/x-orvo-action-item"]
        onEntered: column.screenModel.dragEntered(column.status)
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
        // Makes only the cards that the board shows: the list is as
        // tall as all its cards, and its margins leave out the part
        // scrolled off the board above and below.
        ListView {
            id: cardsList
            // Where the list begins in the board's content.
            readonly property real listTop: column.contentTop + cardsColumn.y + cardsList.y
            readonly property Flickable flickable: column.flickable
            Layout.fillWidth: true
            Layout.preferredHeight: cardsList.contentHeight
            visible: cardsList.count > 0
            interactive: false
            spacing: Metrics.space.s
            cacheBuffer: 0
            displayMarginBeginning: cardsList.flickable
                ? -Math.max(0, cardsList.flickable.contentY - cardsList.listTop) : 0
            displayMarginEnd: cardsList.flickable
                ? Math.min(0, cardsList.flickable.contentY + cardsList.flickable.height
                              - cardsList.listTop - cardsList.height) : 0
            model: column.cards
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
