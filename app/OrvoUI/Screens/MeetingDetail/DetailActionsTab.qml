pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One meeting's Actions tab: the caption with the selection bar, then its
// action items as a table of fixed columns (width class m and up) or as a
// stacked list of compact rows. Ticking, confirming and rejecting go
// straight to the store; the selection, the only state, lives in
// `actions` and survives the switch between the two layouts, but not the
// tab's: the screen's presenter outlives the tab, so each showing starts
// with none.
//
//     MeetingDetailScreen { actionsTab: Qt.resolvedUrl("DetailActionsTab.qml") }
Item {
    id: root

    // The screen's model, which owns this tab's presenter.
    required property MeetingDetailModel detail
    property bool inspectorVisible: false
    readonly property DetailActionsTabModel actions: root.detail.actions
    readonly property alias caption: captionText
    readonly property alias selectionBar: selectionBar
    readonly property alias copyButton: copyButton
    readonly property alias clearButton: clearButton
    readonly property alias table: table
    readonly property alias stacked: stacked
    readonly property bool wide: WindowLayout.context.atLeastM
    readonly property bool still: Environment.reduceMotion || Environment.staticMotion

    Component.onCompleted: root.actions.clearSelection()

    // The cells of a table row or of the header row, by column.
    readonly property var columnWidths: [30, 26, -1, 130, 100, 76, 96, 84, 96]
    // The page's inset from the tab's sides, and the table's cells' from the
    // table's.
    readonly property real pageInsetX: 20
    readonly property real tableInsetX: Metrics.space.group

    component OwnerAvatar: SpeakerAvatar {
        required property actionItemRow entry
        initials: entry.ownerInitials
        slot: entry.ownerSlot
    }

    component DoneBox: OrvoCheckbox {
        required property actionItemRow entry
        objectName: AccessibilityID.actionDone(entry.id)
        checked: entry.done
        round: true
        size: 16
        label: qsTr("Mark done: ") + entry.task
        onActivated: root.actions.setDone(entry.id, entry.done)
    }

    component SourceChip: CitationChip {
        required property actionItemRow entry
        time: entry.sourceTime
        size: 10.5
        showsPlay: true
        onAction: root.actions.openSource(entry.meetingID)
    }

    component TaskText: Text {
        required property actionItemRow entry
        text: entry.task
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        // Set field by field: a text style would set the whole font and
        // drop the strike.
        font.family: Fonts.sans
        font.pixelSize: Type.size(Type.Body) * Environment.uiScale
        font.strikeout: entry.done
        color: entry.done ? Tok.t3 : Tok.t1
        Accessible.role: Accessible.StaticText
        Accessible.name: entry.task
    }

    // A row's owner, due date or status, read as it shows (an overdue due
    // date says so in its text); `spoken` leaves out a drawn separator.
    component CellText: Text {
        property string spoken: text
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: spoken
        Accessible.ignored: spoken === ""
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            x: root.pageInsetX
            width: scroller.availableWidth - root.pageInsetX * 2
            spacing: Metrics.space.group

            Item {
                Layout.preferredHeight: Metrics.space.xs
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: 28
                spacing: Metrics.space.s

                Text {
                    id: captionText
                    Layout.fillWidth: true
                    text: root.actions.caption
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ContinuousRect {
                    id: selectionBar
                    readonly property bool shown: root.actions.selectedCount > 0
                    visible: opacity > 0
                    opacity: shown ? 1 : 0
                    transform: Translate {
                        y: selectionBar.shown || root.still ? 0 : 8
                        Behavior on y {
                            enabled: !root.still
                            NumberAnimation {
                                duration: 160
                            }
                        }
                    }
                    Behavior on opacity {
                        enabled: !Environment.staticMotion
                        NumberAnimation {
                            duration: 160
                        }
                    }
                    implicitWidth: barRow.implicitWidth + 14
                    implicitHeight: barRow.implicitHeight + 6
                    radius: Metrics.radius.frame
                    color: Tok.accentSoft

                    RowLayout {
                        id: barRow
                        x: Metrics.space.group
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Metrics.space.snug

                        Text {
                            text: qsTr("%1 selected").arg(root.actions.selectedCount)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            textFormat: Text.PlainText
                            font: ComponentRules.font(false, Type.size(Type.Secondary), Font.DemiBold)
                            color: Tok.accentText
                        }
                        OrvoButton {
                            id: copyButton
                            text: qsTr("Copy")
                            kind: "secondary"
                            styleHeight: 22
                            paddingX: 8
                            fontSize: Type.size(Type.Label)
                            fontWeight: Font.Normal
                            radius: Metrics.radius.chip
                            enabled: selectionBar.shown
                            onActivated: root.actions.copySelected()
                        }
                        IconButton {
                            id: clearButton
                            iconName: "close"
                            size: 15
                            color: Tok.t2
                            help: qsTr("Clear selection")
                            Accessible.name: help
                            frame: 22
                            enabled: selectionBar.shown
                            onActivated: root.actions.clearSelection()
                        }
                    }
                }
            }

            // The wide layout.
            Item {
                id: table
                visible: root.wide
                Layout.fillWidth: true
                Layout.preferredHeight: tableColumn.implicitHeight
                Layout.bottomMargin: 20

                ColumnLayout {
                    id: tableColumn
                    width: parent.width
                    spacing: 0

                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 30

                        // Rounded at the top only: the lower corners are cut off.
                        Item {
                            anchors.fill: parent
                            clip: true
                            ContinuousRect {
                                width: parent.width
                                height: parent.height + 12
                                radius: Metrics.radius.popover
                                color: Tok.bg2
                            }
                        }
                        Hairline {
                            edge: Qt.BottomEdge
                            color: Tok.border
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: root.tableInsetX
                            anchors.rightMargin: root.tableInsetX
                            spacing: 0

                            Repeater {
                                model: ["", "", qsTr("Task"), qsTr("Owner"), qsTr("Due"),
                                    qsTr("Priority"), qsTr("Status"), qsTr("Source"), qsTr("Sync")]
                                delegate: Text {
                                    required property string modelData
                                    required property int index
                                    Layout.preferredWidth: root.columnWidths[index] < 0
                                        ? -1 : root.columnWidths[index]
                                    Layout.fillWidth: root.columnWidths[index] < 0
                                    text: modelData
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Tok.t2
                                    Styled.textStyle: Type.Caption
                                    Accessible.role: Accessible.ColumnHeader
                                    Accessible.name: modelData
                                    Accessible.ignored: modelData === ""
                                }
                            }
                        }
                    }

                    Repeater {
                        model: root.wide ? root.actions.items : []
                        delegate: Rectangle {
                            id: tableRow
                            required property actionItemRow modelData
                            readonly property actionItemRow entry: modelData
                            readonly property bool picked: Array.from(root.actions.selected).indexOf(entry.id) >= 0
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(44, cells.implicitHeight)
                            color: picked ? Tok.accentSoft : Tok.alpha("accentSoft", 0)
                            Behavior on color {
                                enabled: !root.still
                                ColorAnimation {
                                    duration: 120
                                }
                            }

                            Hairline {
                                edge: Qt.BottomEdge
                                color: Tok.border
                            }
                            RowLayout {
                                id: cells
                                anchors.fill: parent
                                anchors.leftMargin: root.tableInsetX
                                anchors.rightMargin: root.tableInsetX
                                spacing: 0

                                Item {
                                    Layout.preferredWidth: root.columnWidths[0]
                                    Layout.preferredHeight: 14
                                    OrvoCheckbox {
                                        checked: tableRow.picked
                                        size: 14
                                        label: qsTr("Select ") + tableRow.entry.task
                                        onActivated: root.actions.toggleSelected(tableRow.entry.id)
                                    }
                                }
                                Item {
                                    Layout.preferredWidth: root.columnWidths[1]
                                    Layout.preferredHeight: 16
                                    DoneBox {
                                        entry: tableRow.entry
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: Metrics.space.snug
                                    Layout.bottomMargin: Metrics.space.snug
                                    Layout.rightMargin: Metrics.space.group
                                    spacing: Metrics.space.xs
                                    TaskText {
                                        entry: tableRow.entry
                                        Layout.fillWidth: true
                                        lineHeight: 1.4 * 13 / font.pixelSize
                                    }
                                    // Made only while the item is a pending suggestion.
                                    MadeWhile {
                                        when: tableRow.entry.pending
                                        delegate: SuggestionControls {
                                            actions: root.actions
                                            itemID: tableRow.entry.id
                                            compact: true
                                        }
                                    }
                                }
                                RowLayout {
                                    Layout.preferredWidth: root.columnWidths[3]
                                    Layout.maximumWidth: root.columnWidths[3]
                                    spacing: Metrics.space.snug
                                    OwnerAvatar {
                                        entry: tableRow.entry
                                        size: 20
                                    }
                                    CellText {
                                        Layout.fillWidth: true
                                        text: tableRow.entry.ownerName
                                        elide: Text.ElideRight
                                        color: Tok.t1
                                        Styled.textStyle: Type.Secondary
                                    }
                                }
                                CellText {
                                    Layout.preferredWidth: root.columnWidths[4]
                                    text: tableRow.entry.due
                                    elide: Text.ElideRight
                                    color: tableRow.entry.overdue ? Tok.danger : Tok.t1
                                    Styled.textStyle: Type.Secondary
                                }
                                Item {
                                    Layout.preferredWidth: root.columnWidths[5]
                                    Layout.preferredHeight: priority.implicitHeight
                                    PriorityText {
                                        id: priority
                                        priority: tableRow.entry.priority
                                        tone: tableRow.entry.priorityTone
                                        size: 12
                                    }
                                }
                                CellText {
                                    Layout.preferredWidth: root.columnWidths[6]
                                    text: tableRow.entry.status
                                    elide: Text.ElideRight
                                    color: Tok.t2
                                    Styled.textStyle: Type.Secondary
                                }
                                Item {
                                    Layout.preferredWidth: root.columnWidths[7]
                                    Layout.preferredHeight: chip.implicitHeight
                                    SourceChip {
                                        id: chip
                                        entry: tableRow.entry
                                    }
                                }
                                Item {
                                    Layout.preferredWidth: root.columnWidths[8]
                                    Layout.preferredHeight: sync.implicitHeight
                                    SyncLabel {
                                        id: sync
                                        label: tableRow.entry.syncLabel
                                        syncIcon: tableRow.entry.syncIcon
                                        tone: tableRow.entry.syncTone
                                        size: 11.5
                                    }
                                }
                            }
                        }
                    }
                }
                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.popover
                    color: "transparent"
                    borderColor: Tok.border
                    borderWidth: Metrics.dim.hairline
                }
            }

            // The narrow layout.
            ColumnLayout {
                id: stacked
                visible: !root.wide
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                spacing: 0

                Repeater {
                    model: root.wide ? [] : root.actions.items
                    delegate: Item {
                        id: stackedRow
                        required property actionItemRow modelData
                        readonly property actionItemRow entry: modelData
                        Layout.fillWidth: true
                        Layout.preferredHeight: stackedLine.implicitHeight + Metrics.space.group * 2

                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        RowLayout {
                            id: stackedLine
                            x: 2
                            y: Metrics.space.group
                            width: parent.width - x * 2
                            spacing: Metrics.space.group

                            DoneBox {
                                entry: stackedRow.entry
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: Metrics.space.xxs
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: Metrics.space.xs

                                TaskText {
                                    entry: stackedRow.entry
                                    Layout.fillWidth: true
                                }
                                FlowRow {
                                    Layout.fillWidth: true
                                    spacing: Metrics.space.snug

                                    OwnerAvatar {
                                        entry: stackedRow.entry
                                        size: 18
                                    }
                                    CellText {
                                        text: qsTr("%1 ·").arg(stackedRow.entry.ownerName)
                                        spoken: stackedRow.entry.ownerName
                                        color: Tok.t2
                                        Styled.textStyle: Type.Meta
                                    }
                                    CellText {
                                        text: stackedRow.entry.due
                                        color: stackedRow.entry.overdue ? Tok.danger : Tok.t2
                                        Styled.textStyle: Type.Meta
                                    }
                                    Text {
                                        text: qsTr("·")
                                        textFormat: Text.PlainText
                                        color: Tok.t2
                                        Styled.textStyle: Type.Meta
                                    }
                                    PriorityText {
                                        priority: stackedRow.entry.priority
                                        tone: stackedRow.entry.priorityTone
                                        size: 11.5
                                    }
                                    SourceChip {
                                        entry: stackedRow.entry
                                    }
                                    SyncLabel {
                                        label: stackedRow.entry.syncLabel
                                        syncIcon: stackedRow.entry.syncIcon
                                        tone: stackedRow.entry.syncTone
                                        size: 11.5
                                    }
                                }
                                // Made only while the item is a pending suggestion.
                                MadeWhile {
                                    when: stackedRow.entry.pending
                                    delegate: SuggestionControls {
                                        actions: root.actions
                                        itemID: stackedRow.entry.id
                                        compact: false
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
