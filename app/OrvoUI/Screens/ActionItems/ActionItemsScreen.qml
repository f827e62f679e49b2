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
    readonly property alias switcher: toolbar.switcher
    readonly property alias picker: picker
    readonly property alias chips: chipStrip.chips
    // The menu open now, null while none is.
    property Menu openedMenu: null

    function popupMenu(menu: Menu, owner: Item, at: point) {
        root.openedMenu = menu;
        menu.popup(owner, at.x, at.y);
    }

    color: Tok.win

    ActionItemsScreenModel {
        id: screenModel
        bridge: AppBridge
        showsBoard: root.boardMode
        oneColumn: root.narrow
    }

    // The menus belong to the screen, not to the rows and cards they act on:
    // an entry may remove its row while the menu closes.
    ActionItemsRowMenu {
        id: rowMenu
        screenModel: root.screenModel
    }
    ActionItemsCardMenu {
        id: cardMenu
        screenModel: root.screenModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ActionItemsToolbar {
            id: toolbar
            Layout.fillWidth: true
            screenModel: root.screenModel
            boardMode: root.boardMode
        }
        ActionItemsFilterChips {
            id: chipStrip
            Layout.fillWidth: true
            screenModel: root.screenModel
            padX: root.padX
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
            fontSize: Type.size(Type.Secondary)
            paddingX: 12
            radius: Metrics.radius.frame
            fullWidth: true
            onSelected: index => screenModel.boardColumn = index
        }

        // Made afresh for each mode.
        MadeWhile {
            when: !root.boardMode
            delegate: ActionItemsList {
                Layout.fillWidth: true
                Layout.fillHeight: true
                screenModel: root.screenModel
                padX: root.padX
                sizeClass: root.sizeClass
                narrow: root.narrow
                columns: root.columns
                onRowMenuRequested: (itemID, owner, at) => {
                    rowMenu.itemID = itemID;
                    root.popupMenu(rowMenu, owner, at);
                }
            }
        }
        MadeWhile {
            when: root.boardMode
            delegate: ActionItemsBoard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                screenModel: root.screenModel
                padX: root.padX
                narrow: root.narrow
                screenWidth: root.width
                onCardMenuRequested: (item, owner, at) => {
                    cardMenu.card = item;
                    root.popupMenu(cardMenu, owner, at);
                }
            }
        }
    }
}
