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
// into this entry and places it there.
//
//     SidebarMeetingChildren { outline: sidebar.outline; entries: sidebar.entries
//                              folders: sidebar.folders; folderID: "f1" }
Column {
    id: root

    required property SidebarOutline outline
    // What the rows ask of their meetings, and the workspaces their menus
    // list: the sidebar's.
    required property MeetingEntries entries
    required property FolderLookup folders
    property string folderID: ""
    readonly property alias list: list
    readonly property alias endZone: endZone
    readonly property bool gapOpen: list.dropBefore !== ""
    readonly property bool animates: Environment.motionAllowed

    function rowSpring(): motionAnimation {
        return Metrics.motion.spring(0.26, 0.82, !root.animates);
    }

    objectName: AccessibilityID.sidebarMeetingChildren(list.outlineKey)
    leftPadding: 26
    bottomPadding: root.gapOpen ? list.gapHeight : 0
    spacing: 1
    Accessible.role: Accessible.List
    Accessible.name: list.outlineKey

    Behavior on bottomPadding {
        enabled: Environment.motionAllowed
        NumberAnimation {
            duration: root.rowSpring().duration
            easing: root.rowSpring().easing
        }
    }

    add: root.animates ? arriving : null
    move: root.animates ? moving : null

    Transition {
        id: arriving
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: root.rowSpring().duration
        }
        NumberAnimation {
            property: "x"
            from: root.leftPadding - 24
            duration: root.rowSpring().duration
            easing: root.rowSpring().easing
        }
    }
    Transition {
        id: moving
        NumberAnimation {
            property: "y"
            duration: root.rowSpring().duration
            easing: root.rowSpring().easing
        }
    }

    SidebarMeetingList {
        id: list
        outline: root.outline
        folderID: root.folderID
    }

    Repeater {
        model: list.meetings

        delegate: SidebarMeetingRow {
            id: row

            required property int index
            // Read through the mark, so it follows it (and the row's place).
            readonly property real gapOffset: list.dropBefore.length >= 0 ? list.gapOffset(row.index) : 0

            width: root.width - root.leftPadding
            entries: root.entries
            folders: root.folders
            selected: root.outline.revision >= 0 && root.outline.meetingSelected(row.meetingID)
            onOpen: root.outline.openMeeting(row.meetingID)
            transform: Translate {
                y: row.gapOffset

                Behavior on y {
                    enabled: Environment.motionAllowed
                    NumberAnimation {
                        duration: root.rowSpring().duration
                        easing: root.rowSpring().easing
                    }
                }
            }

            MoveDrop {
                anchors.fill: parent
                accepts: true
                onTargeted: on => list.targetRow(row.meetingID, on)
                onPerform: texts => list.drop(texts, row.meetingID)
            }
        }
    }

    Item {
        id: endZone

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
