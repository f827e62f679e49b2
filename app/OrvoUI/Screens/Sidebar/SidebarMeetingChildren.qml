pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem

// The meetings of an open outline entry ("" for those in no workspace, else
// one workspace's) in the sidebar's order, indented under the entry. Each
// row and the 8-point zone after the last are drop targets: a drag over a
// row opens a 28-point gap above it (the rows below slide down, the list
// grows by as much), a drag over the end zone opens it below the last row,
// and the drop moves the meeting there or, coming from elsewhere, files it
// into this entry and places it there. The targets stay where the rows
// stand without the gap, so the gap opens under the pointer, dragging up or
// down.
//
// The list takes the height of all its rows, but only the rows within half
// a screen of the sidebar's view are made (and the one with the keys, until
// it lets them go): an entry may hold thousands of meetings, and a row is
// a drop target with its animations. Every row has the same height, so a
// meeting's place gives its row's.
//
//     SidebarMeetingChildren { outline: sidebar.outline; entries: sidebar.entries
//                              folders: sidebar.folders; folderID: "f1" }
Item {
    id: root

    required property SidebarOutline outline
    // What the rows ask of their meetings, and the workspaces their menus
    // list: the sidebar's.
    required property MeetingEntries entries
    required property FolderLookup folders
    property string folderID: ""
    readonly property alias list: list
    readonly property alias endZone: endZone
    readonly property alias rows: rows
    readonly property bool gapOpen: list.dropBefore !== ""
    readonly property bool animates: Environment.motionAllowed
    readonly property real leftPadding: 26
    property real bottomPadding: root.gapOpen ? list.gapHeight : 0
    readonly property real rowHeight: 27
    readonly property real spacing: 1
    readonly property real pitch: root.rowHeight + root.spacing
    // Worked out once for the list: every row's animations read it.
    readonly property motionAnimation rowSpring: Metrics.motion.spring(0.26, 0.82, !root.animates)
    // The flickable the list scrolls in, whose view decides the rows made;
    // none: the window's.
    property Flickable scroller: null
    // What takes the keys when the meeting whose row has them leaves a
    // list it was the last of, and Up on the first row: the entry's head.
    property Item header: null
    // The list is one Tab stop, however many meetings it holds (Up and Down
    // go from row to row): the row that last had the keys while it is
    // made, else the meeting on show, else the first row in view.
    property string keysMeeting: ""
    property int firstInView: 0
    readonly property string tabStop: root.stopRow()

    function stopRow(): string {
        // Read, so that the stop follows the rows' places.
        if (list.places < 0)
            return "";
        if (root.keysMeeting !== "" && root.rowOf(root.keysMeeting) !== null)
            return root.keysMeeting;
        let first = "";
        let firstPlace = -1;
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i) as SidebarMeetingRow;
            if (row === null)
                continue;
            if (row.selected)
                return row.meetingID;
            const place = list.position(row.meetingID);
            if (place >= root.firstInView && (firstPlace < 0 || place < firstPlace)) {
                first = row.meetingID;
                firstPlace = place;
            }
        }
        return first;
    }

    // Down on the entry's head: the keys go to the list's Tab stop, if it
    // has one.
    function enter(): bool {
        const row = root.tabStop !== "" ? root.rowOf(root.tabStop) : null;
        if (row === null)
            return false;
        row.button.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }

    // The keys go from the meeting's row to the one `by` places from it
    // (the row is made first, wherever the view is), or up to the entry's
    // head from the first row.
    function step(from: string, by: int) {
        const to = list.meetingAt(list.position(from) + by);
        if (to === "") {
            if (by < 0 && root.header !== null)
                root.header.forceActiveFocus(Qt.TabFocusReason);
            return;
        }
        list.keepRow(to, true);
        const row = root.rowOf(to);
        if (row !== null)
            row.button.forceActiveFocus(Qt.TabFocusReason);
    }

    // The row made for the meeting, or null.
    function rowOf(meetingID: string): SidebarMeetingRow {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i) as SidebarMeetingRow;
            if (row !== null && row.meetingID === meetingID)
                return row;
        }
        return null;
    }

    // The keys go from a row whose meeting left the list to the row that
    // took its place, or to the entry's head, the way they came to the row
    // (so a keyed ring stays ringed); the view moves only as far as the row
    // needs.
    function handKeysOn(from: string, to: string) {
        const leaving = root.rowOf(from);
        const reason = leaving !== null ? leaving.keysReason : Qt.OtherFocusReason;
        const next = to !== "" ? root.rowOf(to) : null;
        const target = next !== null ? next.button as Item : root.header;
        if (target !== null)
            target.forceActiveFocus(reason);
    }

    function enclosingFlickable(): Flickable {
        for (let up = root.parent; up !== null; up = up.parent) {
            const flickable = up as Flickable;
            if (flickable !== null)
                return flickable;
        }
        return null;
    }

    // Makes the rows from half a screen above the view to half a screen
    // below it. The rows made follow every move of the view, so a wider
    // margin saves no work on a scroll and only costs more rows whenever
    // the list is made.
    function placeRows() {
        let top = 0;
        let height = root.Window.height;
        if (root.scroller !== null) {
            top = root.scroller.contentY - root.mapToItem(root.scroller.contentItem, 0, 0).y;
            height = root.scroller.height;
        } else {
            top = -root.mapToItem(null, 0, 0).y;
        }
        const first = Math.floor((top - height / 2) / root.pitch);
        const last = Math.ceil((top + 1.5 * height) / root.pitch);
        root.firstInView = Math.max(0, Math.ceil(top / root.pitch));
        list.showRows(Math.max(0, first), last);
    }

    objectName: AccessibilityID.sidebarMeetingChildren(list.outlineKey)
    implicitHeight: list.count * root.pitch + endZone.height + root.bottomPadding
    Accessible.role: Accessible.List
    Accessible.name: list.outlineKey

    Component.onCompleted: {
        root.scroller = root.enclosingFlickable();
        root.placeRows();
    }
    onParentChanged: root.scroller = root.enclosingFlickable()
    onYChanged: root.placeRows()
    onScrollerChanged: root.placeRows()

    Connections {
        target: root.scroller
        function onContentYChanged() {
            root.placeRows();
        }
        function onHeightChanged() {
            root.placeRows();
        }
        function onContentHeightChanged() {
            root.placeRows();
        }
    }

    Behavior on bottomPadding {
        enabled: Environment.motionAllowed
        NumberAnimation {
            duration: root.rowSpring.duration
            easing: root.rowSpring.easing
        }
    }

    SidebarMeetingList {
        id: list
        outline: root.outline
        folderID: root.folderID
        onPlacesChanged: root.placeRows()
        onKeysHandedOn: (from, to) => root.handKeysOn(from, to)
    }

    Repeater {
        id: rows

        model: list.shown

        delegate: SidebarMeetingRow {
            id: row

            // The row's place in the whole list, read through the list's
            // places, so it follows a move.
            readonly property int place: list.places >= 0 ? list.position(row.meetingID) : -1
            // Read through the mark, so it follows it (and the row's place).
            readonly property real gapOffset: list.dropBefore.length >= 0 ? list.gapOffset(row.place) : 0
            // Its menu holds them for it while open.
            readonly property bool hasKeys: row.button.activeFocus || row.menuOpen

            x: root.leftPadding
            y: row.place * root.pitch
            width: root.width - root.leftPadding
            entries: root.entries
            folders: root.folders
            selected: root.outline.revision >= 0 && root.outline.meetingSelected(row.meetingID)
            tabStop: row.meetingID === root.tabStop
            onOpen: root.outline.openMeeting(row.meetingID)
            onStepped: by => root.step(row.meetingID, by)
            onHasKeysChanged: {
                list.keepRow(row.meetingID, row.hasKeys);
                if (row.hasKeys)
                    root.keysMeeting = row.meetingID;
            }
            transform: Translate {
                id: gapShift
                y: row.gapOffset

                Behavior on y {
                    enabled: Environment.motionAllowed
                    NumberAnimation {
                        duration: root.rowSpring.duration
                        easing: root.rowSpring.easing
                    }
                }
            }
            Component.onCompleted: {
                if (root.animates && list.arriving(row.meetingID))
                    arrivingComponent.createObject(row);
            }

            Behavior on y {
                enabled: root.animates
                NumberAnimation {
                    duration: root.rowSpring.duration
                    easing: root.rowSpring.easing
                }
            }

            // Made only for a row that arrives with a change: the rows a
            // scroll makes come in still.
            Component {
                id: arrivingComponent

                ParallelAnimation {
                    id: arriving
                    running: true
                    onFinished: arriving.destroy()

                    NumberAnimation {
                        target: row
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: root.rowSpring.duration
                    }
                    NumberAnimation {
                        target: row
                        property: "x"
                        from: root.leftPadding - 24
                        to: root.leftPadding
                        duration: root.rowSpring.duration
                        easing: root.rowSpring.easing
                    }
                }
            }

            // Where the row stands without the gap, which slides only what
            // is drawn: the pointer in the gap is over this row's target,
            // so the drop lands in the gap it shows. A target sliding with
            // the row left the gap to no row, and a drag going down landed
            // one row above the pointer.
            MoveDrop {
                y: -gapShift.y
                width: row.width
                height: row.height
                accepts: true
                onTargeted: on => list.targetRow(row.meetingID, on)
                onPerform: texts => list.drop(texts, row.meetingID)
            }
        }
    }

    Item {
        id: endZone

        x: root.leftPadding
        y: list.count * root.pitch
        width: root.width - root.leftPadding
        height: 8
        Accessible.ignored: true

        MoveDrop {
            anchors.fill: parent
            accepts: true
            onTargeted: on => list.targetEnd(on)
            onPerform: texts => list.drop(texts, "")
        }
    }
}
