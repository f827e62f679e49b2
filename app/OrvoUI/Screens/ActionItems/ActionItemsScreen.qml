pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets
import Orvo.Screens

// Every action item of the library: the toolbar with the List/Board switch
// and search, six filter chips, then the items grouped by meeting (each row
// ticks done, opens its source line, deletes by a swipe or its menu behind
// the undo toast) or the board of To do / In progress / Done, whose cards
// move by drag and drop or their menu. At xs and s the board shows one
// column, chosen by a picker. The filter, the board column and the drop
// target are the screen's own (`screenModel`); the chips leave the board
// unfiltered. The Menu key or Shift+F10 opens a focused row's or card's
// menu. The list makes only the lines in view and the board only the cards
// in view; Tab still walks every row and card, bringing the next into view.
Rectangle {
    id: root

    // 0 for XS up to 4 for XL.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    readonly property bool narrow: root.sizeClass <= 1
    readonly property real padX: WindowLayout.context.padX
    readonly property bool boardMode: AppBridge.navigation.actionView === AppEnums.ActionView.Board
    readonly property var columns: screenModel.rowColumns(root.sizeClass)
    readonly property ActionItemsScreenModel screenModel: screenModel
    readonly property alias switcher: switcher
    readonly property alias picker: picker
    readonly property alias chips: chips
    // The menu open now, null while none is.
    property Menu openedMenu: null

    function popupMenu(menu: Menu, owner: Item, at: point) {
        root.openedMenu = menu;
        menu.popup(owner, at.x, at.y);
    }

    color: Tok.win

    // The row after (or before) line `index` of `view` that takes the
    // focus, brought into view and focused on its first stop (its last one
    // going back); false when there is none.
    function focusNextRow(view: ListView, index: int, forward: bool): bool {
        const step = forward ? 1 : -1;
        for (let at = index + step; at >= 0 && at < view.count; at += step) {
            view.positionViewAtIndex(at, ListView.Contain);
            view.forceLayout();
            const line = view.itemAtIndex(at) as ActionLine;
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

    ActionItemsScreenModel {
        id: screenModel
        bridge: AppBridge
        showsBoard: root.boardMode
        oneColumn: root.narrow
    }

    // The menus belong to the screen, not to the rows and cards they act on:
    // an entry may remove its row while the menu closes.
    RowMenu {
        id: rowMenu
    }
    CardMenu {
        id: cardMenu
    }

    component RowMenu: Menu {
        id: menu
        property string itemID
        padding: Metrics.inset.menu
        background: MenuCard {}
        MenuEntry {
            text: qsTr("Delete")
            glyph: "delete"
            onTriggered: screenModel.swipeDelete(menu.itemID)
        }
    }

    component CardMenu: Menu {
        id: menu
        property var card: ({menu: [], id: "", sourceTime: "", meetingID: ""})
        padding: Metrics.inset.menu
        background: MenuCard {}
        // The moves, then the source line, placed by index: entries a
        // repeater makes join a menu in the order they are made.
        Instantiator {
            model: menu.card.menu.concat([{
                label: qsTr("Open source line at %1").arg(menu.card.sourceTime),
                status: -1
            }])
            delegate: MenuEntry {
                required property var modelData
                text: modelData.label
                glyph: modelData.status < 0 ? "play_arrow" : ""
                onTriggered: {
                    if (modelData.status < 0)
                        screenModel.openSource(menu.card.meetingID);
                    else
                        screenModel.moveTo(menu.card.id, modelData.status);
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object as Item)
            onObjectRemoved: (index, object) => menu.removeItem(object as Item)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            Layout.fillWidth: true
            leading: 20
            trailing: 16
            spacing: Metrics.space.group
            showsDivider: true

            ToolbarTitle {
                title: qsTr("Action Items")
                // Whole points, so a fractional width never cuts the title.
                Layout.minimumWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
            }
            SegmentedControl {
                id: switcher
                options: [{label: qsTr("List"), icon: "view_list"},
                    {label: qsTr("Board"), icon: "view_kanban"}]
                segmentIDs: [AccessibilityID.actionItemsView("list"),
                    AccessibilityID.actionItemsView("board")]
                selection: root.boardMode ? 1 : 0
                segmentHeight: 22
                fontSize: 12
                paddingX: 9
                radius: Metrics.radius.button
                onSelected: index => {
                    const view = index === 0 ? AppEnums.ActionView.List : AppEnums.ActionView.Board;
                    if (AppBridge.navigation.actionView !== view)
                        AppBridge.navigation.actionView = view;
                }
            }
            Item {
                Layout.fillWidth: true
            }
            ToolbarSearchButton {
                onActivated: screenModel.search()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: chipsRow.implicitHeight + Metrics.space.s * 2

            Flickable {
                x: root.padX
                y: Metrics.space.s
                width: parent.width - root.padX * 2
                height: chipsRow.implicitHeight
                contentWidth: chipsRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true

                Row {
                    id: chipsRow
                    spacing: Metrics.space.snug
                    Repeater {
                        id: chips
                        model: screenModel.filters
                        delegate: Chip {
                            required property string modelData
                            required property int index
                            label: modelData
                            selected: index === screenModel.filter
                            onAction: screenModel.filter = index
                        }
                    }
                }
            }
            Hairline {
                edge: Qt.BottomEdge
                color: Tok.border
            }
        }

        SegmentedControl {
            id: picker
            visible: root.boardMode && root.narrow
            Layout.fillWidth: true
            Layout.leftMargin: root.padX
            Layout.rightMargin: root.padX
            Layout.topMargin: Metrics.space.s
            options: Array.from(screenModel.pickerLabels, label => ({label: label}))
            selection: screenModel.boardColumn
            segmentHeight: 24
            fontSize: 12
            paddingX: 12
            radius: Metrics.radius.frame
            fullWidth: true
            onSelected: index => screenModel.boardColumn = index
        }

        // Made afresh for each mode.
        MadeWhile {
            when: !root.boardMode
            delegate: ListPane {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
        MadeWhile {
            when: root.boardMode
            delegate: BoardPane {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    component ListPane: Item {
        EmptyLibraryNote {
            visible: screenModel.listEmpty
            x: root.padX
            y: 6
            width: parent.width - root.padX * 2
            height: 320
            title: screenModel.emptyTitle
            detail: screenModel.emptyDetail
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
            model: screenModel.lines
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Action items")

            ScrollBar.vertical: ScrollBar {}

            delegate: ActionLine {}
        }
    }

    // One line of the list: its meeting's heading or one of its rows.
    component ActionLine: Item {
        id: line
        required property int index
        required property string kind
        required property string meetingID
        required property string title
        required property string header
        required property string itemID
        required property string task
        required property bool done
        required property string ownerName
        required property string ownerInitials
        required property int ownerSlot
        required property string due
        required property bool overdue
        required property string sourceTime
        required property string syncLabel
        required property string syncIcon
        required property string syncTone

        width: ListView.view.width
        height: body.implicitHeight

        function firstStop(): Item {
            return rowMaker.count > 0 ? rowMaker.itemAt(0) : null;
        }
        function lastStop(): Item {
            return rowMaker.count > 0 ? (rowMaker.itemAt(0) as ActionRow).lastStop() : null;
        }

        // The one view of the line's kind.
        Column {
            id: body
            x: root.padX
            width: parent.width - root.padX * 2

            MadeWhile {
                when: line.kind === "group"
                GroupHeading {
                    width: body.width
                    title: line.title
                    header: line.header
                }
            }
            MadeWhile {
                id: rowMaker
                when: line.kind === "item"
                ActionRow {
                    width: body.width
                    view: line.ListView.view as ListView
                    lineIndex: line.index
                    itemID: line.itemID
                    task: line.task
                    done: line.done
                    ownerName: line.ownerName
                    ownerInitials: line.ownerInitials
                    ownerSlot: line.ownerSlot
                    due: line.due
                    overdue: line.overdue
                    sourceTime: line.sourceTime
                    meetingID: line.meetingID
                    syncLabel: line.syncLabel
                    syncIcon: line.syncIcon
                    syncTone: line.syncTone
                }
            }
        }
    }

    // A meeting's title and "<when> · N items" over its rows.
    component GroupHeading: Item {
        id: heading
        property string title
        property string header
        implicitHeight: headingRow.implicitHeight + Metrics.space.l + Metrics.space.xs

        RowLayout {
            id: headingRow
            y: Metrics.space.l
            width: parent.width
            spacing: Metrics.space.s
            Accessible.role: Accessible.Heading
            Accessible.name: heading.title + " " + heading.header

            IconView {
                icon: "description"
                size: 15
                color: Tok.t2
            }
            Text {
                text: heading.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: ComponentRules.font(false, 12, Font.Bold)
                color: Tok.t2
            }
            Text {
                Layout.fillWidth: true
                text: heading.header
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t3
                Styled.textStyle: Type.Secondary
            }
        }
    }

    component ActionRow: Item {
        id: row
        // The list and the row's line in it.
        property ListView view
        property int lineIndex: -1
        property string itemID
        property string task
        property bool done
        property string ownerName
        property string ownerInitials
        property int ownerSlot
        property string due
        property bool overdue
        property string sourceTime
        property string meetingID
        property string syncLabel
        property string syncIcon
        property string syncTone
        implicitHeight: Math.max(38, rowLine.implicitHeight + rowLine.anchors.topMargin
                                     + rowLine.anchors.bottomMargin)
        objectName: AccessibilityID.actionRow(row.itemID)
        activeFocusOnTab: true
        Accessible.role: Accessible.ListItem
        Accessible.name: row.task

        readonly property alias swipe: swipeRow

        function openMenu(at: point) {
            rowMenu.itemID = row.itemID;
            root.popupMenu(rowMenu, row, at);
        }
        // The row's last Tab stop: the source chip of its width class.
        function lastStop(): Item {
            if (wideChip.visible)
                return wideChip;
            if (narrowChip.visible)
                return narrowChip;
            return doneBox;
        }
        // Tab past the last stop or Shift+Tab before the first goes to the
        // next row, made if it was out of view.
        function leave(event: KeyEvent, forward: bool) {
            event.accepted = row.view !== null && root.focusNextRow(row.view, row.lineIndex, forward);
        }

        Keys.onPressed: event => {
            if (MenuKeys.opensMenu(event)) {
                row.openMenu(Qt.point(12, row.height));
                event.accepted = true;
            }
        }
        Keys.onBacktabPressed: event => row.leave(event, false)

        SwipeToDelete {
            id: swipeRow
            anchors.fill: parent
            deleteAction: AppBridge.library.swipeDeleteActionItem
            deleteArgument: row.itemID

            Rectangle {
                anchors.fill: parent
                color: Tok.win
                Hairline {
                    edge: Qt.BottomEdge
                    color: Tok.border
                }
                RowLayout {
                    id: rowLine
                    anchors.fill: parent
                    anchors.topMargin: Metrics.space.snug
                    anchors.bottomMargin: anchors.topMargin
                    spacing: 0

                    Item {
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 16
                        OrvoCheckbox {
                            id: doneBox
                            objectName: AccessibilityID.actionDone(row.itemID)
                            checked: row.done
                            round: true
                            size: 16
                            label: qsTr("Mark done: ") + row.task
                            onActivated: screenModel.setDone(row.itemID, row.done)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.rightMargin: Metrics.space.group
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            text: row.task
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            // Field by field: a text style would set the
                            // whole font and drop the strike.
                            font.family: Fonts.sans
                            font.pixelSize: 13 * Environment.uiScale
                            font.strikeout: row.done
                            color: row.done ? Tok.t3 : Tok.t1
                        }
                        FlowRow {
                            visible: root.sizeClass <= 2
                            Layout.fillWidth: true
                            spacing: Metrics.space.snug

                            SpeakerAvatar {
                                visible: root.narrow
                                initials: row.ownerInitials
                                slot: row.ownerSlot
                                size: 18
                            }
                            Text {
                                visible: root.narrow
                                text: qsTr("%1 ·").arg(row.ownerName)
                                textFormat: Text.PlainText
                                color: Tok.t2
                                Styled.textStyle: Type.Meta
                            }
                            Text {
                                visible: root.narrow
                                text: row.due
                                textFormat: Text.PlainText
                                color: row.overdue ? Tok.danger : Tok.t2
                                Styled.textStyle: Type.Meta
                            }
                            CitationChip {
                                id: narrowChip
                                time: row.sourceTime
                                size: 10.5
                                showsPlay: true
                                onAction: screenModel.openSource(row.meetingID)
                                Keys.onTabPressed: event => row.leave(event, true)
                            }
                            SyncLabel {
                                label: row.syncLabel
                                syncIcon: row.syncIcon
                                tone: row.syncTone
                                size: 11.5
                            }
                        }
                    }
                    RowLayout {
                        visible: root.columns.length >= 2
                        Layout.preferredWidth: root.columns.length >= 2 ? root.columns[0] : 0
                        Layout.maximumWidth: Layout.preferredWidth
                        spacing: Metrics.space.snug
                        SpeakerAvatar {
                            initials: row.ownerInitials
                            slot: row.ownerSlot
                            size: 20
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.ownerName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tok.t1
                            Styled.textStyle: Type.Secondary
                        }
                    }
                    Text {
                        visible: root.columns.length >= 2
                        Layout.preferredWidth: root.columns.length >= 2 ? root.columns[1] : 0
                        text: row.due
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.overdue ? Tok.danger : Tok.t1
                        Styled.textStyle: Type.Secondary
                    }
                    Item {
                        visible: root.columns.length >= 4
                        Layout.preferredWidth: root.columns.length >= 4 ? root.columns[2] : 0
                        Layout.preferredHeight: wideChip.implicitHeight
                        CitationChip {
                            id: wideChip
                            time: row.sourceTime
                            size: 10.5
                            showsPlay: true
                            onAction: screenModel.openSource(row.meetingID)
                            Keys.onTabPressed: event => row.leave(event, true)
                        }
                    }
                    Item {
                        visible: root.columns.length >= 4
                        Layout.preferredWidth: root.columns.length >= 4 ? root.columns[3] : 0
                        Layout.preferredHeight: wideSync.implicitHeight
                        SyncLabel {
                            id: wideSync
                            label: row.syncLabel
                            syncIcon: row.syncIcon
                            tone: row.syncTone
                            size: 11.5
                        }
                    }
                }
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => row.openMenu(eventPoint.position)
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.tag
            visible: row.activeFocus
        }
    }

    component BoardPane: ScrollView {
        id: boardScroller
        objectName: AccessibilityID.actionItemsBoard
        // From the screen's width, not the scroller's: its scroll bars
        // follow the content.
        contentWidth: columnsRow.implicitWidth + 2 * root.padX
        contentHeight: columnsRow.implicitHeight + 28

        readonly property Flickable flickable: boardScroller.contentItem as Flickable

        readonly property int columnCount: columns.count

        // The columns shown, by their place: each puts itself in (an `as`
        // cast of the repeater's item to the column's type gives null).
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
            boardScroller.reveal(shown.cardsView.listTop + card.y, card.height);
            // Shift+Tab comes in at its last stop, the chip after it.
            const stop = reason === Qt.BacktabFocusReason ? card.nextItemInFocusChain(true) : card;
            (stop !== null ? stop : card).forceActiveFocus(reason);
            return true;
        }
        // Scrolls the least that shows the content's span [top, top + size).
        function reveal(top: real, size: real) {
            const flick = boardScroller.flickable;
            const most = Math.max(0, flick.contentHeight - flick.height);
            if (top < flick.contentY)
                flick.contentY = Math.max(0, top);
            else if (top + size > flick.contentY + flick.height)
                flick.contentY = Math.min(most, top + size - flick.height);
        }

        Row {
            id: columnsRow
            x: root.padX
            y: 14
            spacing: Metrics.space.block
            readonly property int shown: root.narrow ? 1 : 3
            readonly property real columnWidth: Math.max(250,
                (root.width - 2 * root.padX - 14 * (shown - 1)) / shown)

            // The columns shown, as keyed rows: a change of the items keeps
            // the columns and their cards, which follow their keyed lists.
            Repeater {
                id: columns
                model: screenModel.columns
                delegate: BoardColumn {
                    required property int index
                    place: index
                    width: columnsRow.columnWidth
                    pane: boardScroller
                    contentTop: columnsRow.y
                }
            }
        }
    }

    component BoardColumn: ContinuousRect {
        id: column
        required property string key
        required property int status
        required property string title
        required property string dotTone
        required property int count
        required property string label
        required property ActionBoardCards cards
        // Its place among the columns shown, the board that scrolls it and
        // where the columns begin in the board's content.
        property int place: 0
        property BoardPane pane: null
        property real contentTop: 0
        readonly property alias cardsView: cardsList

        onPaneChanged: column.enlist()
        onPlaceChanged: column.enlist()
        Component.onCompleted: column.enlist()
        function enlist() {
            if (column.pane === null)
                return;
            const shown = column.pane.shownColumns.slice();
            shown[column.place] = column;
            column.pane.shownColumns = shown;
        }

        // Card `index`, made if it was not: the board scrolls to where it
        // lands, next to a card made already (or at either end).
        function makeCard(index: int): Item {
            const made = cardsList.itemAtIndex(index);
            if (made !== null || column.pane === null)
                return made;
            const above = cardsList.itemAtIndex(index - 1);
            const below = cardsList.itemAtIndex(index + 1);
            const at = above !== null ? above.y + above.height + cardsList.spacing
                : below !== null ? below.y - cardsList.spacing - 1
                : index === 0 ? 0 : cardsList.contentHeight - 1;
            column.pane.reveal(cardsList.listTop + at, 1);
            cardsList.forceLayout();
            return cardsList.itemAtIndex(index);
        }
        // Tab from card `index`: the next card of the column, else the first
        // of the next column (Shift+Tab: the previous, else the last of the
        // previous column); false past the board's first or last card.
        function focusFrom(index: int, forward: bool): bool {
            const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason;
            const next = index + (forward ? 1 : -1);
            if (next >= 0 && next < cardsList.count)
                return column.pane.focusCard(column.place, next, reason);
            const step = forward ? 1 : -1;
            for (let at = column.place + step; at >= 0 && at < column.pane.columnCount; at += step) {
                const other = column.pane.shownColumns[at];
                if (other && other.cardsView.count > 0)
                    return column.pane.focusCard(at, forward ? 0 : other.cardsView.count - 1, reason);
            }
            return false;
        }
        readonly property bool targeted: screenModel.dropTarget === column.status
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
            onEntered: screenModel.dragEntered(column.status)
            onExited: screenModel.dragLeft(column.status)
            onDropped: drop => {
                const type = "application/x-orvo-action-item";
                const accepted = screenModel.dropData(column.status, type,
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
                    font: ComponentRules.font(false, 12.5, Font.Bold)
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
                readonly property Flickable flickable: column.pane ? column.pane.flickable : null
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
                delegate: BoardCard {
                    width: cardsList.width
                    shownIn: column
                }
            }
        }
    }

    component BoardCard: ContinuousRect {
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
        // The column that shows it.
        property BoardColumn shownIn: null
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
        Accessible.onPressAction: screenModel.openSource(card.meetingID)

        function openMenu(at: point) {
            cardMenu.card = {
                menu: card.menu,
                id: card.itemID,
                sourceTime: card.sourceTime,
                meetingID: card.meetingID
            };
            root.popupMenu(cardMenu, card, at);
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
            event.accepted = true;
            if (card.shownIn !== null && card.shownIn.focusFrom(card.index, forward))
                return;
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
                font.pixelSize: 13 * Environment.uiScale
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
                Keys.onTabPressed: event => card.leave(event, true)
                time: card.sourceTime
                prefix: card.prefix !== "" ? card.prefix : null
                size: 10.5
                showsPlay: true
                onAction: screenModel.openSource(card.meetingID)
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
                    screenModel.startDrag(card, card.itemID, screenModel.dragPreview(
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
}
