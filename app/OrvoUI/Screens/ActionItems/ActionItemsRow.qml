import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One action item in the list: the done box, the task with (in the
// narrower classes) its owner, due date, source chip and sync state under
// it, or those in columns of the widths the screen gives. It deletes by a
// swipe or its menu (right click, the Menu key or Shift+F10); Tab walks its
// box and source chip, then goes on to the next row.
Item {
    id: row
    required property ActionItemsScreenModel screenModel
    required property int sizeClass
    required property bool narrow
    // The widths of the owner, due, source and sync columns; fewer where
    // the window has no room for them.
    required property var columns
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
    // The menu of the row of `itemID`, at `at` in `owner`.
    signal menuRequested(string itemID, Item owner, point at)
    // Tab past the last stop or Shift+Tab before the first (`forward`
    // false): the list accepts `event` when it focuses the next row, made
    // if it was out of view.
    signal leaving(var event, bool forward)
    implicitHeight: Math.max(38, rowLine.implicitHeight + rowLine.anchors.topMargin
                                 + rowLine.anchors.bottomMargin)
    objectName: AccessibilityID.actionRow(row.itemID)
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: row.task

    readonly property alias swipe: swipeRow

    function openMenu(at: point) {
        row.menuRequested(row.itemID, row, at);
    }
    // The row's last Tab stop: the source chip of its width class.
    function lastStop(): Item {
        if (wideChip.visible)
            return wideChip;
        if (narrowChip.visible)
            return narrowChip;
        return doneBox;
    }
    function leave(event: KeyEvent, forward: bool) {
        event.accepted = false;
        row.leaving(event, forward);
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
        deleteAction: row.screenModel.swipeDelete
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
                        onActivated: row.screenModel.setDone(row.itemID, row.done)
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
                        font.pixelSize: Type.size(Type.Body) * Environment.uiScale
                        font.strikeout: row.done
                        color: row.done ? Tok.t3 : Tok.t1
                    }
                    FlowRow {
                        visible: row.sizeClass <= 2
                        Layout.fillWidth: true
                        spacing: Metrics.space.snug

                        SpeakerAvatar {
                            visible: row.narrow
                            initials: row.ownerInitials
                            slot: row.ownerSlot
                            size: 18
                        }
                        Text {
                            visible: row.narrow
                            text: qsTr("%1 ·").arg(row.ownerName)
                            textFormat: Text.PlainText
                            color: Tok.t2
                            Styled.textStyle: Type.Meta
                        }
                        Text {
                            visible: row.narrow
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
                            onAction: row.screenModel.openSource(row.meetingID)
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
                    visible: row.columns.length >= 2
                    Layout.preferredWidth: row.columns.length >= 2 ? row.columns[0] : 0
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
                    visible: row.columns.length >= 2
                    Layout.preferredWidth: row.columns.length >= 2 ? row.columns[1] : 0
                    text: row.due
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.overdue ? Tok.danger : Tok.t1
                    Styled.textStyle: Type.Secondary
                }
                Item {
                    visible: row.columns.length >= 4
                    Layout.preferredWidth: row.columns.length >= 4 ? row.columns[2] : 0
                    Layout.preferredHeight: wideChip.implicitHeight
                    CitationChip {
                        id: wideChip
                        time: row.sourceTime
                        size: 10.5
                        showsPlay: true
                        onAction: row.screenModel.openSource(row.meetingID)
                        Keys.onTabPressed: event => row.leave(event, true)
                    }
                }
                Item {
                    visible: row.columns.length >= 4
                    Layout.preferredWidth: row.columns.length >= 4 ? row.columns[3] : 0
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
