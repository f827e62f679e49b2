pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The library's people beside the chosen person's detail. The selection is
// the navigation's: a row opens the people screen of its person, so Back
// and Forward walk the choices, and the row of `personID` is highlighted.
// Wide windows (M and up) show list and detail side by side; narrow ones
// show one of them, `pushed` choosing the detail. The host keeps this item
// while the screen moves from person to person and sets `personID`; each
// entry starts on the detail for someone other than "me" on a narrow
// window, else on the list.
//
//     PeopleScreen { personID: screen.personID }
Item {
    id: root

    property string personID: "me"
    property bool pushed: false

    readonly property bool narrow: WindowLayout.context.atMostS
    readonly property real listWidth: WindowLayout.context.atLeastL ? 300
        : WindowLayout.context.atLeastM ? 250 : width
    readonly property alias directory: directory
    readonly property alias list: list
    readonly property alias detailView: detailView
    readonly property alias emptyNote: emptyNote
    readonly property alias toolbar: toolbar
    readonly property alias title: title

    Component.onCompleted: pushed = personID !== "me" && narrow

    // Opens the person's screen, then shows the detail.
    function choose(id: string) {
        AppBridge.navigation.openPerson(id);
        root.pushed = true;
    }

    PeopleDirectoryModel {
        id: directory
        bridge: AppBridge
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            id: toolbar
            Layout.fillWidth: true
            showsDivider: true

            ToolbarTitle {
                id: title
                title: qsTr("People")
                count: String(directory.count)
                // Whole points, so a fractional width never cuts the short title.
                Layout.minimumWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
            }
            Item {
                Layout.fillWidth: true
            }
            ToolbarSearchButton {
                onActivated: AppBridge.navigation.goToSection(AppEnums.NavSection.Search)
            }
        }

        // Widths set by binding rather than by a row layout: a layout
        // started while the window was still of a wider class kept the
        // list at its wide width once the class turned narrow, beside an
        // empty pane where the hidden detail had been.
        Item {
            id: panes
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                visible: !root.narrow || !root.pushed
                width: root.narrow ? panes.width : Math.min(root.listWidth, panes.width)
                height: panes.height
                leftMargin: Metrics.space.s
                rightMargin: Metrics.space.s
                topMargin: Metrics.space.snug
                bottomMargin: Metrics.space.snug
                clip: true
                focus: visible
                activeFocusOnTab: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                // The view's unseen highlight, which the view follows as
                // the arrows move, takes the row's width at once: grown at
                // its resize speed, it drew frames for 0.6 s after the
                // screen showed.
                highlightResizeDuration: 0
                model: directory.rows
                currentIndex: 0
                Accessible.role: Accessible.List
                Accessible.name: qsTr("People")
                Keys.onReturnPressed: chooseCurrent()
                Keys.onEnterPressed: chooseCurrent()
                Keys.onPressed: event => {
                    if (ListKeys.move(list, event))
                        event.accepted = true;
                }

                function chooseCurrent() {
                    const row = list.itemAtIndex(list.currentIndex) as PersonRow;
                    if (row)
                        root.choose(row.personID);
                }

                ScrollBar.vertical: ScrollBar {}

                // Only while the directory is empty.
                Text {
                    id: emptyNote
                    parent: list
                    visible: directory.count === 0
                    x: list.leftMargin
                    y: list.topMargin
                    width: list.width - list.leftMargin - list.rightMargin
                    padding: Metrics.space.group
                    text: qsTr("People you name in meetings appear here.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Styled.textStyle: Type.Control
                    color: Tok.t2
                }

                Hairline {
                    edge: Qt.RightEdge
                    color: Tok.border
                    parent: list
                }

                delegate: PersonRow {
                    id: personRow
                    width: list.width - list.leftMargin - list.rightMargin
                    selected: personID === root.personID
                    keyboardCurrent: list.activeFocus && ListView.isCurrentItem
                    // The row clicked becomes the keys' row: the ring goes
                    // with it, and the arrows go on from it.
                    onChosen: {
                        list.currentIndex = personRow.index;
                        root.choose(personRow.personID);
                    }
                }
            }

            PersonDetailView {
                id: detailView
                detail: directory.detail
                visible: !root.narrow || root.pushed
                x: root.narrow ? 0 : list.width
                width: panes.width - x
                height: panes.height
                personID: root.personID
                showsBack: root.narrow
                onBack: root.pushed = false
            }
        }
    }
}
