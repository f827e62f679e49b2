import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One card of the action items' board: the task (struck when done), its
// owner, due date and sync state, and the source chip. It moves by a drag
// to another column or by its menu (right click, the Menu key or
// Shift+F10).
ContinuousRect {
    id: card
    required property int index
    required property string itemID
    required property string task
    required property bool struck
    required property string value
    required property var menu
    required property string ownerName
    required property string ownerInitials
    required property int ownerSlot
    required property string due
    required property bool overdue
    required property string meetingID
    required property string sourceTime
    required property string prefix
    required property string accessibleLabel
    required property string syncIcon
    required property string syncTone
    required property string syncText
    required property string syncHelp
    required property bool syncShowsIcon
    required property ActionItemsScreenModel screenModel
    // Tab past the card's last stop (Shift+Tab before the card, `forward`
    // false): the board accepts `event` when it focuses another card.
    signal leaving(var event, bool forward)
    // The menu of `item` (a card's moves and ids) at `at` in `owner`.
    signal menuRequested(var item, Item owner, point at)
    implicitHeight: cardBody.implicitHeight + cardBody.y * 2
    objectName: AccessibilityID.actionItemsCard(card.itemID)
    radius: Metrics.radius.frame
    color: Tok.surface
    borderColor: Tok.border
    borderWidth: Metrics.dim.hairline
    activeFocusOnTab: true
    Accessible.role: Accessible.StaticText
    Accessible.name: card.accessibleLabel
    Accessible.description: card.value
    Accessible.onPressAction: card.screenModel.openSource(card.meetingID)

    function openMenu(at: point) {
        card.menuRequested({
            menu: card.menu,
            id: card.itemID,
            sourceTime: card.sourceTime,
            meetingID: card.meetingID
        }, card, at);
    }

    Keys.onPressed: event => {
        if (MenuKeys.opensMenu(event)) {
            card.openMenu(Qt.point(12, card.height));
            event.accepted = true;
        }
    }
    // Two stops, the card and its source chip. Tab past the chip and
    // Shift+Tab before the card go on by the cards' order on the board,
    // those not made yet included; past the board's first and last
    // card, on to what comes before and after the board.
    Keys.onBacktabPressed: event => card.leave(event, false)
    function leave(event: KeyEvent, forward: bool) {
        event.accepted = false;
        card.leaving(event, forward);
        if (event.accepted)
            return;
        event.accepted = true;
        const onBoard = item => {
            for (let at = item; at !== null; at = at.parent) {
                if (at.objectName.startsWith("actionItems.card."))
                    return true;
            }
            return false;
        };
        let next = card.nextItemInFocusChain(forward);
        for (let tries = 0; next !== null && tries < 10000 && onBoard(next); ++tries)
            next = next.nextItemInFocusChain(forward);
        if (next !== null)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    ColumnLayout {
        id: cardBody
        x: 10
        y: 10
        width: parent.width - x * 2
        spacing: Metrics.space.s

        Text {
            Layout.fillWidth: true
            text: card.task
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: fontInfo.pixelSize * 1.2 + 1
            font.family: Fonts.sans
            font.pixelSize: Type.size(Type.Body) * Environment.uiScale
            font.strikeout: card.struck
            color: card.struck ? Tok.t3 : Tok.t1
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.snug
            SpeakerAvatar {
                initials: card.ownerInitials
                slot: card.ownerSlot
                size: 18
                ToolTip.visible: avatarHover.hovered
                ToolTip.text: card.ownerName
                HoverHandler {
                    id: avatarHover
                }
            }
            Text {
                text: card.due
                textFormat: Text.PlainText
                color: card.overdue ? Tok.danger : Tok.t2
                Styled.textStyle: Type.Meta
            }
            Item {
                Layout.fillWidth: true
            }
            Row {
                id: syncIndicator
                readonly property color tint: Tok[card.syncTone]
                spacing: 3
                Accessible.role: Accessible.StaticText
                Accessible.name: card.syncHelp
                ToolTip.visible: syncHover.hovered
                ToolTip.text: card.syncHelp
                HoverHandler {
                    id: syncHover
                }
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.syncShowsIcon
                    icon: card.syncIcon
                    size: 13
                    color: syncIndicator.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.syncText
                    textFormat: Text.PlainText
                    color: syncIndicator.tint
                    Styled.textStyle: Type.Meta
                    Accessible.ignored: true
                }
            }
        }
        CitationChip {
            id: chip
            // A long meeting name elides within the card.
            Layout.maximumWidth: cardBody.width
            Keys.onTabPressed: event => card.leave(event, true)
            time: card.sourceTime
            prefix: card.prefix !== "" ? card.prefix : null
            size: 10.5
            showsPlay: true
            onAction: card.screenModel.openSource(card.meetingID)
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => card.openMenu(eventPoint.position)
    }
    DragHandler {
        target: null
        onActiveChanged: {
            if (active)
                card.screenModel.startDrag(card, card.itemID, card.screenModel.dragPreview(
                    card.task, ComponentRules.font(false, 13, Font.Normal), Tok.t1,
                    Tok.surface, Tok.border));
        }
    }
    FocusRing {
        anchors.fill: parent
        radius: card.radius
        visible: card.activeFocus
    }
}
