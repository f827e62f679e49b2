pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The user's glossary: a table with a pinned header on wide windows (L and
// up), two-line rows on narrower ones, both lists over the library's
// glossary in its stored order. A double click or Return opens a term in
// the term sheet; a right click, the Menu key or Shift+F10 opens its menu;
// a two-finger swipe deletes a table row behind the undo toast. A single
// click does nothing. With the demo library the screen adds its suggestions
// and packs: a side panel from M, a banner over the rows below M.
Item {
    id: root

    readonly property bool table: !WindowLayout.context.atMostM
    readonly property bool sideShown: screenModel.sampleStore && WindowLayout.context.atLeastM
    readonly property bool bannerShown: screenModel.sampleStore && WindowLayout.context.atMostS
    readonly property real sideWidth: WindowLayout.context.atLeastL ? 280 : 240
    readonly property alias screenModel: screenModel
    readonly property alias toolbar: toolbar
    readonly property alias title: toolbar.title
    readonly property alias list: list
    readonly property alias side: side
    readonly property alias emptyNote: emptyNote
    readonly property alias tableHeader: tableHeader
    readonly property alias banner: banner

    // Table columns: fixed widths around the two that share what is left.
    readonly property real freeWidth: Math.max(0, list.width - 40 - (110 + 84 + 58 + 50)
                                                  - Metrics.space.group * 5)
    readonly property real aliasesWidth: freeWidth * 1.1 / 2.5
    readonly property real definitionWidth: freeWidth * 1.4 / 2.5

    function openMenu(row: Item, term: string, at) {
        const place = at === undefined ? Qt.point(12, row.height) : at;
        const menu = menuComponent.createObject(row, {term: term}) as GlossaryTermMenu;
        if (menu !== null)
            menu.popup(row, place.x, place.y);
    }

    GlossaryScreenModel {
        id: screenModel
        bridge: AppBridge
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GlossaryToolbar {
            id: toolbar
            Layout.fillWidth: true
            screenModel: root.screenModel
        }

        // The terms and the side panel; inside, the table's header or the
        // banner above the terms. Placed by bindings rather than by layouts:
        // a layout resized in the same turn as one of its items shows or
        // hides (a window resized across a class's width, in both directions
        // at once) keeps that item's former room until it is resized again,
        // which left a band above the rows, the rows over the header, or the
        // side panel's width empty.
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                id: main
                width: body.width - (side.visible ? side.width : 0)
                height: body.height

                GlossaryTableHeader {
                    id: tableHeader
                    width: main.width
                    visible: root.table && screenModel.count > 0
                    aliasesWidth: root.aliasesWidth
                    definitionWidth: root.definitionWidth
                }
                GlossarySuggestionBanner {
                    id: banner
                    y: tableHeader.visible ? tableHeader.height : 0
                    width: main.width
                    visible: root.bannerShown
                    screenModel: root.screenModel
                }
                Item {
                    id: content
                    y: banner.y + (banner.visible ? banner.height : 0)
                    width: main.width
                    height: main.height - content.y

                    EmptyLibraryNote {
                        id: emptyNote
                        anchors.fill: parent
                        visible: screenModel.count === 0
                        title: qsTr("No glossary terms yet")
                        detail: qsTr("Add names, products and acronyms you say in meetings, and how they get misheard: Orvo spells them right in your next recordings.")
                    }
                    GlossaryList {
                        id: list
                        anchors.fill: parent
                        visible: screenModel.count > 0
                        screenModel: root.screenModel
                        table: root.table
                        aliasesWidth: root.aliasesWidth
                        definitionWidth: root.definitionWidth
                        onMenuRequested: (row, term, at) => root.openMenu(row, term, at)
                    }
                }
            }

            GlossarySidePanel {
                id: side
                x: body.width - side.width
                width: root.sideWidth
                height: body.height
                visible: root.sideShown
                screenModel: root.screenModel
            }
        }
    }

    Component {
        id: menuComponent
        GlossaryTermMenu {
            id: menu
            onEditRequested: screenModel.openTerm(menu.term)
            onDeleteRequested: screenModel.deleteTerm(menu.term)
            onClosed: menu.destroy()
        }
    }
}
