pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The sidebar's "Workspaces" section: a header that opens and closes it and
// makes a new workspace, then one outline entry per workspace in the
// user's order, each counting its meetings, taking dropped meetings, with
// its menu (ask across it, rename, move up or down, delete) and, while
// open, its meetings. With no workspace it offers "Create a workspace". A
// drag that enters the closed section's header opens it at once, so that
// its workspaces can take the drop. The sidebar loads it by file, with its
// presenter.
//
//     SidebarView { foldersSection: Qt.resolvedUrl("SidebarFoldersSection.qml") }
Column {
    id: root

    // The sidebar's, whose outline this shows and whose entries and
    // workspaces its meetings' rows ask.
    required property SidebarPresenter sidebar
    readonly property SidebarOutline outline: root.sidebar.outline
    readonly property bool expanded: root.outline.foldersExpanded
    readonly property alias header: header
    readonly property alias headerDrop: headerDrop
    readonly property alias entries: entries
    readonly property alias createButton: createButton

    // As wide as the sidebar's slot, as high as what it shows.
    width: parent ? parent.width : 200
    spacing: 1

    // The header: the disclosure over the rest of the width and the new
    // workspace button.
    Item {
        id: header

        width: root.width
        height: headerRow.height + headerRow.y + Metrics.space.xs

        Row {
            id: headerRow

            x: Metrics.space.s
            y: Metrics.space.block
            width: header.width - x - Metrics.space.xs
            spacing: Metrics.space.xs

            T.AbstractButton {
                id: disclosure

                objectName: AccessibilityID.sidebarFoldersDisclosure
                width: headerRow.width - newFolder.width - headerRow.spacing
                height: 20
                padding: 0
                focusPolicy: Qt.TabFocus
                onClicked: root.outline.toggleFolders()
                Keys.onReturnPressed: root.outline.toggleFolders()
                Keys.onEnterPressed: root.outline.toggleFolders()
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Workspaces")
                Accessible.description: root.expanded ? qsTr("Expanded") : qsTr("Collapsed")
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (disclosure.enabled) disclosure.clicked()

                contentItem: Row {
                    spacing: Metrics.space.tight

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Workspaces")
                        textFormat: Text.PlainText
                        color: Tok.t3
                        Styled.textStyle: Type.Caption
                    }
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "chevron_right"
                        size: 12
                        color: Tok.t3
                        rotation: root.expanded ? 90 : 0

                        Behavior on rotation {
                            enabled: Environment.motionAllowed
                            NumberAnimation {
                                duration: Metrics.motion.fast * 1000
                                easing: Metrics.motion.easeOut
                            }
                        }
                    }
                }
                background: FocusRing {
                    radius: Metrics.radius.control
                    visible: disclosure.visualFocus
                }
            }
            IconButton {
                id: newFolder

                objectName: AccessibilityID.sidebarFoldersNew
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add"
                size: 15
                color: Tok.t2
                frame: 20
                help: qsTr("New workspace")
                onActivated: root.outline.newFolder()
            }
        }

        // Takes no drop: entering opens the section.
        MoveDrop {
            id: headerDrop
            anchors.fill: parent
            accepts: false
            onTargeted: on => {
                if (on)
                    root.outline.expandFolders();
            }
        }
    }

    Repeater {
        id: entries

        model: root.expanded ? root.outline.folders : null

        delegate: Column {
            id: entry

            required property string folderID
            required property string name
            required property int count
            // Read through the revision, so it follows the outline.
            readonly property bool open: root.outline.revision >= 0
                                         && root.outline.folderExpanded(entry.folderID)

            width: root.width
            spacing: 1

            SidebarOutlineRow {
                id: head
                width: entry.width
                label: entry.name
                icon: "folder"
                count: entry.count
                selected: root.outline.revision >= 0 && root.outline.folderSelected(entry.folderID)
                expanded: entry.open
                navigationID: AccessibilityID.sidebarLibraryFolder(entry.folderID)
                disclosureID: AccessibilityID.sidebarFolderDisclosure(entry.folderID)
                menu: folderMenu
                onToggle: root.outline.toggleFolder(entry.folderID)
                onExpandOnHover: root.outline.expandFolder(entry.folderID)
                onOpen: root.outline.openFolder(entry.folderID)
                onDrop: texts => root.outline.dropOn(texts, entry.folderID)
            }

            MadeWhile {
                when: entry.open

                delegate: SidebarMeetingChildren {
                    id: meetingList
                    width: entry.width
                    outline: root.outline
                    entries: root.sidebar.entries
                    folders: root.sidebar.folders
                    folderID: entry.folderID
                    header: head.mainButton
                    opacity: 0
                    Component.onCompleted: {
                        opacity = 1;
                        head.list = meetingList;
                    }
                    Component.onDestruction: {
                        if (head.list === meetingList)
                            head.list = null;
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

            Component {
                id: folderMenu

                SidebarFolderMenu {
                    outline: root.outline
                    folderID: entry.folderID
                }
            }
        }
    }

    T.AbstractButton {
        id: createButton

        visible: root.expanded && entries.count === 0
        width: root.width
        height: visible ? implicitHeight : 0
        implicitHeight: createText.implicitHeight + topPadding + bottomPadding
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        topPadding: Metrics.space.snug
        bottomPadding: topPadding
        focusPolicy: Qt.TabFocus
        onClicked: root.outline.newFolder()
        Keys.onReturnPressed: root.outline.newFolder()
        Keys.onEnterPressed: root.outline.newFolder()
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Create a workspace")
        Accessible.onPressAction: if (createButton.enabled) createButton.clicked()

        contentItem: createText
        background: FocusRing {
            radius: Metrics.radius.control
            visible: createButton.visualFocus
        }

        Text {
            id: createText
            text: qsTr("Create a workspace")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tok.t3
            Styled.textStyle: Type.Meta
        }
    }
}
