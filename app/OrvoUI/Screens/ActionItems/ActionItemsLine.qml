pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// One line of the action items' list: its meeting's heading or one of its
// rows, as the line's kind says.
Item {
    id: line

    required property ActionItemsScreenModel screenModel
    required property real padX
    required property int sizeClass
    required property bool narrow
    required property var columns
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
    // The menu of the row of `itemID`, at `at` in `owner`.
    signal menuRequested(string itemID, Item owner, point at)
    // Tab past the row's last stop (Shift+Tab before its first, `forward`
    // false): the list accepts `event` when it moves the focus on.
    signal leaving(var event, bool forward)

    width: ListView.view.width
    height: body.implicitHeight

    function firstStop(): Item {
        return rowMaker.count > 0 ? rowMaker.itemAt(0) : null;
    }
    function lastStop(): Item {
        return rowMaker.count > 0 ? (rowMaker.itemAt(0) as ActionItemsRow).lastStop() : null;
    }

    // The one view of the line's kind.
    Column {
        id: body
        x: line.padX
        width: parent.width - line.padX * 2

        MadeWhile {
            when: line.kind === "group"
            ActionItemsGroupHeading {
                width: body.width
                title: line.title
                header: line.header
            }
        }
        MadeWhile {
            id: rowMaker
            when: line.kind === "item"
            ActionItemsRow {
                width: body.width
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
                screenModel: line.screenModel
                sizeClass: line.sizeClass
                narrow: line.narrow
                columns: line.columns
                onMenuRequested: (itemID, owner, at) => line.menuRequested(itemID, owner, at)
                onLeaving: (event, forward) => line.leaving(event, forward)
            }
        }
    }
}
