pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// The window's leading column. Full: the way back to a running recording,
// the navigation rows with their titles, the library header over People,
// Templates and Glossary, the workspaces and the smart workspaces, and the
// status card. Rail (any other mode): the expand button, the recording's
// dot and the rows as centred icons, with the readiness dot, the update
// button and Settings at the foot. The root view hands in the mode and the
// width class; `userWidth` is the user's width of the full column (NaN for
// the default 220), and only with one can the column be resized from its
// edge.
//
//     SidebarView { mode: AppBridge.layout.sidebarMode; userWidth: AppBridge.layout.panelWidth(AppEnums.Panel.Sidebar) }
Rectangle {
    id: root

    // The window's (`RootPresenter.sidebar`).
    required property SidebarPresenter presenter
    property int mode: AppBridge.layout.sidebarMode
    property int sizeClass: AppBridge.layout.sizeClass
    property real userWidth: NaN
    // The files of the outline sections the full column shows in the
    // meetings row's place and after the library rows, each made with the
    // presenter as its `sidebar`; the meetings row stands in while there is
    // none.
    property url meetingsSection
    property url foldersSection
    readonly property bool hasMeetingsSection: String(root.meetingsSection) !== ""
    readonly property bool hasFoldersSection: String(root.foldersSection) !== ""

    readonly property bool full: root.mode === AppEnums.SidebarMode.Full
    readonly property var screen: AppBridge.navigation.screen
    readonly property bool recordingShown: AppBridge.statusCard.liveState !== "idle"
    readonly property alias scroller: scroller
    // How far the column's rows stand in from its edges, less on the rail.
    readonly property real rowInset: full ? Metrics.space.group : Metrics.space.snug
    // The room above the header of a section of rows.
    readonly property real sectionGap: Metrics.space.block

    function openSettings() {
        AppBridge.navigation.openSettings();
    }

    // Whether the keys are in the column, the name of the control that has
    // them, and how it got them: when the column turns between full and
    // rail under it, the control hides or goes, and the keys go to the
    // control of the same name in the new column, else to the column's
    // first stop, instead of staying on a control no one sees. Kept while
    // the keys fall to a scope around the column; cleared when they move
    // on elsewhere.
    property bool keysIn: false
    property string keysName: ""
    property int keysReason: Qt.OtherFocusReason

    function keysMoved(now: Item) {
        if (ControlRules.within(now, root)) {
            root.keysIn = true;
            // A scope of the column the keys fell to keeps the name.
            if (now.activeFocusOnTab && now.visible) {
                root.keysName = now.objectName;
                const control = now as T.Control;
                root.keysReason = control !== null ? control.focusReason : Qt.TabFocusReason;
            }
        } else if (now !== null && !ControlRules.within(root, now)) {
            root.keysIn = false;
        }
    }
    function keepKeys() {
        const held = root.Window.activeFocusItem;
        if (!root.keysIn || (held !== null && held.visible && ControlRules.within(held, root)))
            return;
        const like = root.keysName !== "" ? root.shownControl(root, root.keysName) : null;
        const stop = like ?? root.nextItemInFocusChain(true);
        if (stop !== null && ControlRules.within(stop, root))
            stop.forceActiveFocus(root.keysReason);
    }
    // The visible Tab stop named `name` within `item`.
    function shownControl(item: Item, name: string): Item {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (!child.visible)
                continue;
            if (child.objectName === name && child.activeFocusOnTab)
                return child;
            const inside = root.shownControl(child, name);
            if (inside !== null)
                return inside;
        }
        return null;
    }

    onFullChanged: keepLater.restart()
    // On the event loop's next turn, once the new column's controls are made.
    Timer {
        id: keepLater
        interval: 0
        onTriggered: root.keepKeys()
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.keysMoved(root.Window.activeFocusItem);
        }
    }

    // An outline section, loaded by file so that it is made with the
    // sidebar's presenter, and again when another file is given.
    component SectionSlot: Loader {
        id: slot

        required property url view
        required property SidebarPresenter presenter
        property string shown: ""

        function show() {
            const file = String(slot.view);
            if (file === slot.shown)
                return;
            slot.shown = file;
            slot.setSource(slot.view, {
                sidebar: slot.presenter
            });
        }

        onViewChanged: slot.show()
        Component.onCompleted: slot.show()
    }

    objectName: AccessibilityID.sidebarColumn
    width: root.full ? (isNaN(root.userWidth) ? Metrics.dim.sidebar : root.userWidth) : Metrics.dim.rail
    implicitWidth: width
    implicitHeight: 600
    color: Tok.side
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Sidebar")

    // The status card is on screen with the full column: the usage stays
    // fresh meanwhile.
    readonly property bool cardShown: root.full && root.visible
    onCardShownChanged: AppBridge.statusCard.shown = root.cardShown
    Component.onCompleted: AppBridge.statusCard.shown = root.cardShown

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The window manager's title bar is above; the column starts a
        // little below the window's top edge.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Metrics.space.m
        }

        Item {
            visible: !root.full
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 40
            Layout.preferredHeight: 24
            Layout.bottomMargin: Metrics.space.snug

            IconButton {
                objectName: AccessibilityID.sidebarExpand
                anchors.centerIn: parent
                iconName: "side_navigation"
                size: 18
                color: Tok.t2
                frame: 24
                help: CommandKeys.hint(qsTr("Expand sidebar"), "toggleSidebar")
                onActivated: AppBridge.layout.toggleSidebarIn(root.sizeClass)
            }
        }

        // The way back to the recording, while one runs or is paused.
        MadeWhile {
            when: root.recordingShown
            delegate: SidebarLiveCapsule {
                Layout.fillWidth: true
                Layout.leftMargin: root.rowInset
                Layout.rightMargin: root.rowInset
                Layout.bottomMargin: Metrics.space.snug
                full: root.full
                screen: root.screen
            }
        }

        Flickable {
            id: scroller

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: rows.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            ColumnLayout {
                id: rows

                x: root.rowInset
                width: scroller.width - x * 2
                spacing: 1

                // One entry a primary section: its row, or in the full
                // column the meetings section in the meetings row's place
                // (whose entry carries the same identifier). The entry is
                // the list's own child and takes its height from what it
                // holds: a section loaded while the frame is being made (at
                // launch, after Settings) then still reaches the list.
                Repeater {
                    model: AppBridge.statusCard.primarySections

                    delegate: Item {
                        id: primaryEntry

                        required property navSectionRow modelData
                        readonly property bool outline: root.full && primaryEntry.modelData.id === "meetings"
                                                        && root.hasMeetingsSection

                        Layout.fillWidth: true
                        implicitHeight: primaryEntry.outline
                                        ? section.implicitHeight
                                        : (navRow.count > 0 ? navRow.itemAt(0).implicitHeight : 0)

                        MadeWhile {
                            id: navRow
                            when: !primaryEntry.outline

                            delegate: SidebarNavRow {
                                width: primaryEntry.width
                                row: primaryEntry.modelData
                                full: root.full
                                screen: root.screen
                                sidebar: root.presenter
                            }
                        }
                        SectionSlot {
                            id: section
                            width: primaryEntry.width
                            active: primaryEntry.outline
                            visible: active
                            view: root.meetingsSection
                            presenter: root.presenter
                        }
                    }
                }

                // The library header: shows or hides People, Templates and
                // Glossary. Made for the full column only.
                MadeWhile {
                    when: root.full

                    delegate: T.AbstractButton {
                        id: libraryHeader

                        readonly property bool expanded: AppBridge.navigation.workspaceExpanded

                        objectName: AccessibilityID.sidebarWorkspace
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        implicitHeight: implicitContentHeight + topPadding + bottomPadding
                        Layout.fillWidth: true
                        topPadding: root.sectionGap
                        leftPadding: Metrics.space.s
                        bottomPadding: Metrics.space.xs
                        rightPadding: Metrics.space.s
                        focusPolicy: Qt.TabFocus
                        onClicked: AppBridge.navigation.workspaceExpanded = !libraryHeader.expanded
                        Keys.onReturnPressed: AppBridge.navigation.workspaceExpanded = !libraryHeader.expanded
                        Keys.onEnterPressed: AppBridge.navigation.workspaceExpanded = !libraryHeader.expanded
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Library")
                        Accessible.description: libraryHeader.expanded ? qsTr("Expanded") : qsTr("Collapsed")
                        // Qt 6.4 runs no press action of a button: it takes a click's path.
                        Accessible.onPressAction: if (libraryHeader.enabled) libraryHeader.clicked()

                        contentItem: Row {
                            spacing: Metrics.space.xs

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Library")
                                textFormat: Text.PlainText
                                color: Tok.t3
                                Styled.typeStyle: Type.Caption
                            }
                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: libraryHeader.expanded ? "expand_more" : "chevron_right"
                                size: 13
                                color: Tok.t3
                            }
                        }
                        background: FocusRing {
                            radius: Metrics.radius.control
                            visible: libraryHeader.visualFocus
                        }
                    }
                }

                Repeater {
                    model: !root.full || AppBridge.navigation.workspaceExpanded
                           ? AppBridge.statusCard.workspaceSections : []

                    delegate: SidebarNavRow {
                        required property navSectionRow modelData
                        row: modelData
                        full: root.full
                        screen: root.screen
                        sidebar: root.presenter
                    }
                }

                SectionSlot {
                    Layout.fillWidth: true
                    active: root.full && root.hasFoldersSection
                    visible: active
                    view: root.foldersSection
                    presenter: root.presenter
                }

                // The type style sets the vertical padding of its own
                // line height: the room above is a margin.
                Text {
                    visible: root.full
                    Layout.fillWidth: true
                    Layout.topMargin: root.sectionGap
                    Layout.bottomMargin: Metrics.space.xs
                    leftPadding: Metrics.space.s
                    rightPadding: Metrics.space.s
                    text: qsTr("Smart Workspaces")
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.typeStyle: Type.Caption
                }

                Repeater {
                    model: root.full ? root.presenter.smartFolders : []

                    delegate: FolderRow {
                        required property smartFolderFace modelData
                        folder: modelData
                        objectName: AccessibilityID.sidebarFolder(modelData.id)
                        Layout.fillWidth: true
                        selected: root.screen.kind === AppEnums.Screen.Meetings
                                  && root.presenter.meetingsFolderID === modelData.id
                        onActivated: root.presenter.openFolder(modelData.id)
                    }
                }
            }
        }

        // One foot at a time, so that its controls' identifiers are unique.
        MadeWhile {
            when: root.full

            delegate: SidebarStatusCard {
                Layout.preferredWidth: root.width
                onSettingsRequested: root.openSettings()
            }
        }
        MadeWhile {
            when: !root.full

            delegate: SidebarRailFooter {
                Layout.preferredWidth: root.width
                onSettingsRequested: root.openSettings()
            }
        }
    }

    Hairline {
        edge: Qt.RightEdge
        color: Tok.border
    }

    // The control the keys reach comes into view: the outline's meeting
    // rows are made only near the view, so the next Tab stop is there.
    FocusFollower {
        flickable: scroller
    }

    // Only a width the user gave can be dragged.
    MadeWhile {
        when: root.full && !isNaN(root.userWidth)

        delegate: PanelDivider {
            x: root.width - 3.5
            height: root.height
            panel: AppEnums.Panel.Sidebar
            edge: Qt.RightEdge
        }
    }
}
