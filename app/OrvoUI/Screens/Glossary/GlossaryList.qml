pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The glossary's terms in the library's stored order: table rows, or
// two-line rows where the window has no room for the table. The current
// row's term follows the keys (the arrows, Home, End and the page keys);
// Return opens it in the term sheet and the Menu key or Shift+F10 asks for
// its menu, as a right click on a row does.
ListView {
    id: list

    required property GlossaryScreenModel screenModel
    required property bool table
    required property real aliasesWidth
    required property real definitionWidth
    // The current row's term, which its delegate writes.
    property string currentTerm: ""
    // The menu of `term` in `row`, at `at` in the row; undefined from the
    // keyboard, for the row's own place.
    signal menuRequested(Item row, string term, var at)

    // The view's unseen highlight takes its row's width at once:
    // grown at its resize speed, it drew frames long after showing.
    highlightResizeDuration: 0
    clip: true
    focus: visible
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    model: list.screenModel.glossary
    currentIndex: 0
    delegate: list.table ? tableRow : twoLineRow
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Glossary")
    Keys.onPressed: event => {
        if (ListKeys.move(list, event)) {
            event.accepted = true;
            return;
        }
        const row = list.currentItem;
        const term = list.currentTerm;
        if (row === null || term === "")
            return;
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            list.screenModel.openTerm(term);
            event.accepted = true;
        } else if (MenuKeys.opensMenu(event)) {
            list.menuRequested(row, term, undefined);
            event.accepted = true;
        }
    }

    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    Component {
        id: tableRow

        GlossaryTableRow {
            id: tableEntry
            view: list
            screenModel: list.screenModel
            aliasesWidth: list.aliasesWidth
            definitionWidth: list.definitionWidth
            onMenuRequested: at => list.menuRequested(tableEntry, tableEntry.term, at)
        }
    }
    Component {
        id: twoLineRow

        GlossaryTwoLineRow {
            id: lineEntry
            view: list
            screenModel: list.screenModel
            onMenuRequested: at => list.menuRequested(lineEntry, lineEntry.term, at)
        }
    }
}
