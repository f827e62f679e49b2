pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem

// The sidebar's "Meetings" entry: opens the meetings screen over every
// meeting, counts every meeting of the library, takes dropped meetings out
// of their workspace, and, while open, lists the meetings that are in no
// workspace. The sidebar loads it by file into its meetings slot, with its
// presenter.
//
//     SidebarView { meetingsSection: Qt.resolvedUrl("SidebarMeetingsSection.qml") }
Column {
    id: root

    // The sidebar's, whose outline this shows and whose entries and
    // workspaces its meetings' rows ask.
    required property SidebarPresenter sidebar
    readonly property SidebarOutline outline: root.sidebar.outline
    readonly property alias row: row
    readonly property bool expanded: root.outline.meetingsExpanded

    // As wide as the sidebar's slot, as high as what it shows.
    width: parent ? parent.width : 200
    spacing: 1

    SidebarOutlineRow {
        id: row

        objectName: AccessibilityID.sidebarLibraryAll
        width: root.width
        label: qsTr("Meetings")
        icon: "folder_open"
        count: root.outline.allCount
        selected: root.outline.meetingsSelected
        expanded: root.expanded
        navigationID: AccessibilityID.sidebar("meetings")
        disclosureID: AccessibilityID.sidebarMeetingsDisclosure
        unfiles: true
        Accessible.name: qsTr("All meetings, %1 meetings").arg(root.outline.allCount)
        onToggle: root.outline.toggleMeetings()
        onExpandOnHover: root.outline.expandMeetings()
        onOpen: root.outline.openMeetings()
        onDrop: texts => root.outline.dropOn(texts, "")
    }

    MadeWhile {
        when: root.expanded

        delegate: SidebarMeetingChildren {
            id: meetingList
            width: root.width
            outline: root.outline
            entries: root.sidebar.entries
            folders: root.sidebar.folders
            folderID: ""
            header: row.mainButton
            opacity: 0
            Component.onCompleted: {
                opacity = 1;
                row.list = meetingList;
            }
            Component.onDestruction: {
                if (row.list === meetingList)
                    row.list = null;
            }

            Behavior on opacity {
                enabled: Environment.motionAllowed
                NumberAnimation {
                    duration: Metrics.motion.fast * 1000
                    easing: Metrics.motion.easeOut
                }
            }
        }
    }
}
