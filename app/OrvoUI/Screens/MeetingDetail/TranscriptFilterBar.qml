pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The transcript tab's toolbar: a segment per speaker (or all),
// which also takes dropped speakers and lines, the bookmarks-only and
// filler-word toggles, the translation menu, Edit, and from M on the find
// hint. Below M the toggles show their icons alone and the hint is left
// out; one row, or two when the segments need one of their own. It
// changes only the tab's view state and, by drops and the menu,
// the model.
Item {
    id: root

    required property DetailTranscriptTabModel tab
    property bool wide: true
    readonly property alias segments: segments
    readonly property alias translateMenu: translateMenu
    readonly property alias findField: find
    // The control the keys had reached when Ctrl+F took them to the find
    // field, and how it had got them; null when they were nowhere, or the
    // mouse had put them there.
    property Item findOpener: null
    property int findOpenerReason: Qt.TabFocusReason

    // Escape left the find field: the keys go back to the opener given,
    // else to the transcript. The bar holds no opener after.
    signal findClosed(Item opener, int reason)

    // How far the buttons stand in from the bar's sides.
    readonly property real insetX: 20
    implicitHeight: row.implicitHeight + Metrics.space.s * 2

    // The buttons' row alone is not enough for every speaker's segment
    // (a narrow window, many speakers): the segments take a row of their
    // own above the buttons. The find field counts at its least here, so
    // that its growth into the room left does not move the segments.
    readonly property bool stacked: segments.implicitWidth > row.width - bookmarks.implicitWidth
                                    - filler.implicitWidth - translateMenu.implicitWidth
                                    - trailingLeast - 5 * row.columnSpacing
    readonly property real trailingLeast: edit.implicitWidth
                                          + (find.visible ? trailing.spacing + root.findLeast : 0)
    // The find field: never narrower than this, and as wide as its
    // placeholder and shortcut whole wherever its row leaves the room.
    readonly property real findLeast: 180
    readonly property real findRoom: row.width - bookmarks.implicitWidth - filler.implicitWidth
                                     - translateMenu.implicitWidth - 4 * row.columnSpacing
                                     - (root.stacked ? 0 : segments.implicitWidth + row.columnSpacing)
                                     - edit.implicitWidth - trailing.spacing

    GridLayout {
        id: row
        x: root.insetX
        y: Metrics.space.s
        width: root.width - root.insetX * 2
        columns: 6
        columnSpacing: Metrics.space.s
        rowSpacing: Metrics.space.s

        SegmentedControl {
            id: segments
            options: root.tab.filterOptions
            // A list the control can index as an array.
            segmentIDs: Array.from(root.tab.segmentIDs)
            selection: root.tab.speakerFilter
            segmentHeight: 22
            fontSize: Type.size(Type.Secondary)
            paddingX: 9
            radius: Metrics.radius.button
            // A long name elides, so that the other speakers stay in view.
            labelMaximumWidth: Metrics.dim.nameChip
            dropTypes: ["application/x-orvo-speaker", "application/x-orvo-lines"]
            dropHandler: (index, text) => root.tab.dropOnSegment(index, text)
            Layout.row: 0
            Layout.column: 0
            Layout.columnSpan: root.stacked ? 5 : 1
            // Wider than a row of its own it gives way and is cut.
            Layout.maximumWidth: Math.max(row.width, 60)
            clip: implicitWidth > width
            onSelected: index => {
                root.tab.speakerFilter = index;
                segments.selection = Qt.binding(() => root.tab.speakerFilter);
            }
        }
        ToolbarTextButton {
            id: bookmarks
            Layout.row: root.stacked ? 1 : 0
            Layout.column: root.stacked ? 0 : 1
            iconName: "bookmarks"
            iconColor: Tok.t1
            fontSize: Type.size(Type.Secondary)
            title: qsTr("Bookmarks only")
            iconOnly: !root.wide
            selected: root.tab.bookmarksOnly
            Accessible.name: qsTr("Bookmarks only")
            Accessible.onToggleAction: if (bookmarks.enabled) bookmarks.clicked()
            HeldCheck { control: bookmarks; value: root.tab.bookmarksOnly }
            ToolTip.visible: hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Bookmarks only")
            onActivated: root.tab.bookmarksOnly = !root.tab.bookmarksOnly
        }
        ToolbarTextButton {
            id: filler
            Layout.row: root.stacked ? 1 : 0
            Layout.column: root.stacked ? 1 : 2
            iconName: "filter_alt"
            iconColor: Tok.t1
            fontSize: Type.size(Type.Secondary)
            title: qsTr("Filler words")
            iconOnly: !root.wide
            selected: root.tab.showFiller
            Accessible.name: qsTr("Filler words")
            Accessible.onToggleAction: if (filler.enabled) filler.clicked()
            HeldCheck { control: filler; value: root.tab.showFiller }
            ToolTip.visible: hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Show or hide um, uh")
            onActivated: root.tab.showFiller = !root.tab.showFiller
        }
        TranscriptTranslateMenu {
            id: translateMenu
            Layout.row: root.stacked ? 1 : 0
            Layout.column: root.stacked ? 2 : 3
            tab: root.tab
        }
        Item {
            Layout.row: root.stacked ? 1 : 0
            Layout.column: root.stacked ? 3 : 4
            Layout.fillWidth: true
        }
        Row {
            id: trailing
            Layout.row: root.stacked ? 1 : 0
            Layout.column: root.stacked ? 4 : 5
            spacing: Metrics.space.s

            EditButton {
                id: edit
                anchors.verticalCenter: parent.verticalCenter
            }
            OrvoSearchField {
                id: find
                anchors.verticalCenter: parent.verticalCenter
                visible: root.wide || find.focused || root.tab.findText.length > 0
                width: Math.min(find.wholeWidth, Math.max(root.findLeast, root.findRoom))
                fieldHeight: Metrics.dim.smallControl
                placeholder: qsTr("Find in transcript")
                shortcut: CommandKeys.keyText("find")
                identifier: AccessibilityID.detailTranscriptFind
                text: root.tab.findText
                onTextEdited: text => root.tab.findText = text
                input.Keys.onEscapePressed: {
                    const opener = root.findOpener;
                    root.findOpener = null;
                    root.tab.findText = "";
                    root.findClosed(opener, root.findOpenerReason);
                }
                input.Accessible.description: root.tab.matchCount > 0
                                              ? qsTr("Match %1 of %2").arg(root.tab.currentMatch + 1).arg(root.tab.matchCount)
                                              : ""
                // Return goes to the next match, Shift+Return to the one before.
                input.Keys.onReturnPressed: event => root.tab.stepFind(event.modifiers & Qt.ShiftModifier)
                input.Keys.onEnterPressed: event => root.tab.stepFind(event.modifiers & Qt.ShiftModifier)
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }

    component EditButton: AbstractButton {
        id: editButton
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        implicitWidth: editRow.implicitWidth + 16
        implicitHeight: Metrics.dim.smallControl
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Edit")
        Accessible.checkable: true
        Accessible.checked: root.tab.editing
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: root.tab.editing = !root.tab.editing
        Keys.onReturnPressed: root.tab.editing = !root.tab.editing
        Keys.onEnterPressed: root.tab.editing = !root.tab.editing

        contentItem: Item {}
        background: FocusedFill {
            radius: Metrics.radius.control
            color: Qt.rgba(Tok.accentSoft.r, Tok.accentSoft.g, Tok.accentSoft.b,
                           root.tab.editing ? Tok.accentSoft.a : 0)
            focused: editButton.visualFocus
        }
        Row {
            id: editRow
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.xs

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "edit"
                size: 15
                color: Tok.t2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Edit")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.ignored: true
            }
        }
    }

    Connections {
        target: root.tab

        function onFindRequested() {
            const focused = root.Window.activeFocusItem;
            if (!ControlRules.within(focused, find)) {
                root.findOpener = focused && focused.visualFocus === true ? focused : null;
                root.findOpenerReason = root.findOpener && root.findOpener.focusReason !== undefined
                                        ? root.findOpener.focusReason : Qt.TabFocusReason;
            }
            find.input.forceActiveFocus();
            find.input.selectAll();
        }
    }
}
