pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The search screen's filter row: the chips and "Clear" on wide windows,
// one "Filters" menu of submenus on narrow ones, then the result summary
// with, when the query has more words than are searched, a note under it.
Item {
    id: root

    required property SearchScreenModel search
    property bool wide: true
    property real padX: 20

    readonly property alias chips: chips
    readonly property alias filtersButton: filtersButton
    readonly property alias summaryText: summaryText
    readonly property alias wordsNote: wordsNote

    implicitHeight: row.implicitHeight + Metrics.space.s * 2

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: root.padX
        anchors.rightMargin: root.padX
        anchors.topMargin: Metrics.space.s
        anchors.bottomMargin: Metrics.space.s
        spacing: Metrics.space.snug

        Row {
            id: chips
            visible: root.wide
            spacing: Metrics.space.snug

            Repeater {
                model: root.wide ? root.search.filters : []
                delegate: SearchFilterChip {
                    required property searchFilterFace modelData
                    filter: modelData
                    search: root.search
                }
            }
        }
        T.AbstractButton {
            id: clear
            objectName: AccessibilityID.searchFilterClear
            visible: root.wide && root.search.filtersActive
            implicitHeight: Metrics.dim.smallControl
            leftPadding: Metrics.space.xs
            rightPadding: Metrics.space.xs
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear")
            // Qt 6.4 runs no press action of a button: it takes a click's path.
            Accessible.onPressAction: if (clear.enabled) clear.clicked()
            onClicked: root.search.clearFilters()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            contentItem: Text {
                text: qsTr("Clear")
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: Tok.accentText
                Styled.textStyle: Type.Secondary
            }
            background: FocusRing {
                radius: Metrics.radius.tag
                visible: clear.visualFocus
            }
        }

        SmallButton {
            id: filtersButton
            visible: !root.wide
            paddingX: Metrics.space.s
            text: root.search.filtersMenuTitle
            leadingSpacing: 5
            leading: IconView {
                icon: "tune"
                size: 13
                color: Tok.t1
            }
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: text
            onActivated: filtersMenu.popup(filtersButton, 0, filtersButton.height + 4)

            OrvoMenu {
                id: filtersMenu

                Instantiator {
                    model: root.wide ? [] : root.search.filters
                    delegate: SearchFilterMenu {
                        required property searchFilterFace modelData
                        filter: modelData
                        search: root.search
                    }
                    onObjectAdded: (index, object) => {
                        filtersMenu.insertMenu(index, object);
                        // Its entry tells the submenu how it was opened.
                        const menu = object as SearchFilterMenu;
                        menu.parentEntry = filtersMenu.itemAt(index) as T.MenuItem;
                    }
                    onObjectRemoved: (index, object) => filtersMenu.removeMenu(object)
                }
                MenuItem {
                    id: clearFilters
                    visible: root.search.filtersActive
                    height: visible ? implicitHeight : 0
                    text: qsTr("Clear filters")
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: text
                    Accessible.onPressAction: if (enabled) clicked()
                    onTriggered: root.search.clearFilters()
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }
        // The note on words left out goes under the summary, so it stands
        // under the query field it is about. Plain text is not in the
        // accessibility tree: both are named for a screen reader.
        Column {
            spacing: Metrics.space.xs

            Text {
                id: summaryText
                objectName: AccessibilityID.searchSummary
                anchors.right: parent.right
                text: root.search.summary
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: wordsNote
                objectName: AccessibilityID.searchWordsNote
                anchors.right: parent.right
                visible: text !== ""
                text: root.search.wordsNote
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
}
