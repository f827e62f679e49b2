pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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

    property int mode: AppBridge.layout.sidebarMode
    property int sizeClass: AppBridge.layout.sizeClass
    property real userWidth: NaN
    // The outline sections the full column shows in the meetings row's
    // place and after the library rows; the meetings row stands in while
    // there is none.
    property Component meetingsSection: null
    property Component foldersSection: null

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
    function toneColor(tone: string): color {
        switch (tone) {
        case "ready":
            return Tok.local;
        case "working":
            return Tok.info;
        case "problem":
            return Tok.warn;
        default:
            return Tok.t3;
        }
    }

    objectName: AccessibilityID.sidebarColumn
    width: root.full ? (isNaN(root.userWidth) ? Metrics.dim.sidebar : root.userWidth) : Metrics.dim.rail
    implicitWidth: width
    implicitHeight: 600
    color: Tok.side
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Sidebar")

    // One navigation row: the icon, and in the full column the title (and
    // the open action items' count on Action Items).
    component NavRow: T.AbstractButton {
        id: navRow

        required property navSectionRow row
        readonly property bool selected: root.screen.hasSection
                                         && root.screen.section === navRow.row.section
        readonly property int badge: navRow.row.id === "actions" && root.full
                                     ? AppBridge.library.openActionItemCount : 0

        objectName: AccessibilityID.sidebar(navRow.row.id)
        Layout.fillWidth: true
        implicitHeight: Metrics.dim.sidebarRow
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        topPadding: 0
        bottomPadding: 0
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        onClicked: navRow.activate()
        Keys.onReturnPressed: navRow.activate()
        Keys.onEnterPressed: navRow.activate()
        Accessible.role: Accessible.Button
        Accessible.name: navRow.row.label
        Accessible.selectable: navRow.selected
        Accessible.selected: navRow.selected
        ToolTip.visible: navRow.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: CommandKeys.hint(navRow.row.label, navRow.row.id)

        function activate() {
            if (navRow.row.id === "meetings")
                AppBridge.library.openFolder("");
            else
                AppBridge.navigation.goToSection(navRow.row.section);
        }

        contentItem: navContent

        Item {
            id: navContent

            IconView {
                id: navGlyph
                x: root.full ? 0 : (parent.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                icon: navRow.row.icon
                size: 17
                color: navRow.selected ? Tok.accent : Tok.t2
            }
            Text {
                visible: root.full
                anchors.left: navGlyph.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: navCount.visible ? navCount.left : parent.right
                anchors.rightMargin: navCount.visible ? Metrics.space.s : 0
                anchors.verticalCenter: parent.verticalCenter
                text: navRow.row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.typeStyle: Type.Body
            }
            Text {
                id: navCount
                readonly property bool countsActions: navRow.row.id === "actions"
                objectName: countsActions ? AccessibilityID.sidebarActionCount
                                          : AccessibilityID.sidebarNavCount
                visible: navRow.badge > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: String(navRow.badge)
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.typeStyle: Type.Footnote
            }
        }
        background: FocusedFill {
            radius: Metrics.radius.control
            color: navRow.selected ? Tok.sel : "transparent"
            focused: navRow.visualFocus
        }
    }

    // The full column's foot: the speech models' readiness (opens
    // Settings), the week's tokens while signed in with figures, and the
    // update offer beside Settings. While it is shown the status card
    // model keeps the usage fresh.
    component StatusCard: Item {
        id: card

        // How far the card stands in from the column's sides and foot, and
        // its content from the card's edges.
        readonly property real inset: Metrics.space.group

        implicitHeight: cardFill.implicitHeight + cardFill.y + card.inset


        ContinuousRect {
            id: cardFill

            x: card.inset
            y: Metrics.space.s
            width: card.width - card.inset * 2
            implicitHeight: cardColumn.implicitHeight + card.inset * 2
            height: implicitHeight
            radius: Metrics.radius.banner
            color: Tok.fill

            ColumnLayout {
                id: cardColumn

                x: card.inset
                y: card.inset
                width: cardFill.width - card.inset * 2
                spacing: Metrics.space.s

                T.AbstractButton {
                    id: modelStatus

                    objectName: AccessibilityID.sidebarModelStatus
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    Layout.fillWidth: true
                    padding: 0
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    onClicked: root.openSettings()
                    Keys.onReturnPressed: root.openSettings()
                    Keys.onEnterPressed: root.openSettings()
                    Accessible.role: Accessible.Button
                    Accessible.name: AppBridge.statusCard.readinessText
                    Accessible.description: AppBridge.statusCard.modelHelp
                    ToolTip.visible: modelStatus.hovered && AppBridge.statusCard.modelHelp.length > 0
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: AppBridge.statusCard.modelHelp

                    contentItem: RowLayout {
                        spacing: 7

                        ReadinessBadge {
                            Layout.fillWidth: true
                            text: AppBridge.statusCard.readinessText
                            tone: AppBridge.statusCard.readinessTone
                        }
                        Text {
                            objectName: AccessibilityID.sidebarModelSize
                            visible: text.length > 0
                            text: AppBridge.statusCard.modelSize
                            textFormat: Text.PlainText
                            color: Tok.t3
                            font: Type.mono(10.5 * Environment.uiScale, Font.Medium)
                        }
                    }
                    background: FocusRing {
                        radius: Metrics.radius.control
                        visible: modelStatus.visualFocus
                    }
                }

                TokenMeter {
                    visible: AppBridge.statusCard.meterShown
                    Layout.fillWidth: true
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug

                    UpdateButton {
                        visible: AppBridge.statusCard.updateShown
                        status: AppBridge.statusCard.updateStatus
                        size: 24
                        onInstall: AppBridge.statusCard.installUpdate()
                    }
                    OrvoButton {
                        objectName: AccessibilityID.sidebarSettings
                        Layout.fillWidth: true
                        text: qsTr("Settings")
                        kind: "secondary"
                        styleHeight: 32
                        paddingX: Metrics.space.m
                        fontSize: 13
                        fontWeight: Font.Normal
                        radius: 8
                        leading: IconView {
                            icon: "settings"
                            size: 14
                            color: Tok.t1
                        }
                        leadingSpacing: Metrics.space.snug
                        ToolTip.visible: hovered
                        ToolTip.delay: ComponentRules.tooltipDelay
                        ToolTip.text: qsTr("Settings")
                        onActivated: root.openSettings()
                    }
                }
            }
        }
    }

    // The week's tokens: what is left, the bar of the remaining share and
    // when the count starts again, redrawn each minute. One accessible
    // element; a click opens Settings.
    component TokenMeter: ColumnLayout {
        id: meter


        objectName: AccessibilityID.sidebarTokenUsage
        spacing: Metrics.space.xs
        Accessible.role: Accessible.ProgressBar
        Accessible.name: qsTr("Tokens left")
        Accessible.description: ticker.now >= 0 && AppBridge.statusCard.meterShown
                                ? AppBridge.statusCard.meterAccessibleValue() : ""
        ToolTip.visible: meterHover.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: AppBridge.statusCard.meterHelp
        onVisibleChanged: if (visible) ticker.start = ticker.now

        AlignedTicker {
            id: ticker
            interval: 60
            running: meter.visible
        }
        HoverHandler {
            id: meterHover
        }
        TapHandler {
            onTapped: root.openSettings()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.snug
            Accessible.ignored: true

            Text {
                text: qsTr("Tokens")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.typeStyle: Type.Label
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                objectName: AccessibilityID.sidebarTokensLeft
                text: AppBridge.statusCard.tokensLeft
                textFormat: Text.PlainText
                color: AppBridge.statusCard.tokensLeftDanger ? Tok.danger : Tok.t2
                font: Type.mono(10.5 * Environment.uiScale, Font.Medium)
            }
        }
        Item {
            id: bar

            Layout.fillWidth: true
            Layout.preferredHeight: 4
            Accessible.ignored: true

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Tok.border
            }
            Rectangle {
                objectName: AccessibilityID.sidebarTokenFill
                // Read through meterShown, so the width follows the figures.
                width: AppBridge.statusCard.meterShown ? AppBridge.statusCard.fillWidth(bar.width) : 0
                height: bar.height
                radius: height / 2
                color: Tok[AppBridge.statusCard.fillTone]
            }
        }
        Text {
            objectName: AccessibilityID.sidebarTokenReset
            Layout.fillWidth: true
            text: ticker.now >= 0 && AppBridge.statusCard.meterShown ? AppBridge.statusCard.resetLine() : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tok.t3
            Styled.typeStyle: Type.Footnote
            Accessible.ignored: true
        }
    }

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
        T.AbstractButton {
            id: capsule

            readonly property bool onLive: root.screen.kind === AppEnums.Screen.Live

            function goLive() {
                AppBridge.navigation.goToSection(AppEnums.NavSection.Live);
            }
            readonly property bool recording: AppBridge.statusCard.liveState === "recording"
            readonly property string clock: AppBridge.statusCard.liveClock

            objectName: AccessibilityID.sidebar("live")
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            visible: root.recordingShown
            Layout.fillWidth: true
            Layout.leftMargin: root.rowInset
            Layout.rightMargin: root.rowInset
            Layout.bottomMargin: Metrics.space.snug
            leftPadding: root.full ? Metrics.space.s : 0
            rightPadding: root.full ? Metrics.space.s : 0
            topPadding: Metrics.space.xs
            bottomPadding: Metrics.space.xs
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            onClicked: capsule.goLive()
            Keys.onReturnPressed: capsule.goLive()
            Keys.onEnterPressed: capsule.goLive()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Live, recording %1").arg(capsule.clock)
            Accessible.selectable: capsule.onLive
            Accessible.selected: capsule.onLive
            ToolTip.visible: capsule.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Back to the recording · %1").arg(capsule.clock)

            contentItem: capsuleContent

            Item {
                id: capsuleContent

                implicitHeight: Metrics.dim.sidebarRow
                Accessible.ignored: true

                Text {
                    visible: root.full
                    anchors.left: parent.left
                    anchors.right: pill.left
                    anchors.rightMargin: Metrics.space.s
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Recording")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t1
                    Styled.typeStyle: Type.BodyEmphasis
                }
                StatusPill {
                    id: pill
                    visible: root.full
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    phase: AppBridge.statusCard.liveState === "paused" ? "paused" : "recording"
                    time: capsule.clock
                    animated: capsule.recording
                }
                LiveDot {
                    visible: !root.full
                    anchors.centerIn: parent
                    size: 9
                    animated: capsule.recording
                }
            }
            background: FocusedFill {
                radius: Metrics.radius.button
                color: capsule.onLive ? Tok.liveSoft : Tok.fill
                focused: capsule.visualFocus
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
                                                        && root.meetingsSection !== null

                        Layout.fillWidth: true
                        implicitHeight: primaryEntry.outline
                                        ? section.implicitHeight
                                        : (navRow.count > 0 ? navRow.itemAt(0).implicitHeight : 0)

                        MadeWhile {
                            id: navRow
                            when: !primaryEntry.outline

                            delegate: NavRow {
                                width: primaryEntry.width
                                row: primaryEntry.modelData
                            }
                        }
                        Loader {
                            id: section
                            width: primaryEntry.width
                            active: primaryEntry.outline
                            visible: active
                            sourceComponent: root.meetingsSection
                        }
                    }
                }

                // The library header: shows or hides People, Templates and
                // Glossary.
                T.AbstractButton {
                    id: libraryHeader

                    readonly property bool expanded: AppBridge.navigation.workspaceExpanded

                    objectName: AccessibilityID.sidebarWorkspace
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    visible: root.full
                    Layout.fillWidth: true
                    topPadding: root.sectionGap
                    leftPadding: Metrics.space.s
                    bottomPadding: Metrics.space.xs
                    rightPadding: Metrics.space.s
                    focusPolicy: Qt.StrongFocus
                    onClicked: AppBridge.navigation.workspaceExpanded = !libraryHeader.expanded
                    Keys.onReturnPressed: AppBridge.navigation.workspaceExpanded = !libraryHeader.expanded
                    Keys.onEnterPressed: AppBridge.navigation.workspaceExpanded = !libraryHeader.expanded
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Library")
                    Accessible.description: libraryHeader.expanded ? qsTr("Expanded") : qsTr("Collapsed")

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

                Repeater {
                    model: !root.full || AppBridge.navigation.workspaceExpanded
                           ? AppBridge.statusCard.workspaceSections : []

                    delegate: NavRow {
                        required property navSectionRow modelData
                        row: modelData
                    }
                }

                Loader {
                    Layout.fillWidth: true
                    active: root.full && root.foldersSection !== null
                    visible: active
                    sourceComponent: root.foldersSection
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
                    model: root.full ? AppBridge.library.smartFolders : []

                    delegate: FolderRow {
                        required property var modelData
                        folder: modelData
                        objectName: AccessibilityID.sidebarFolder(modelData.id)
                        Layout.fillWidth: true
                        selected: root.screen.kind === AppEnums.Screen.Meetings
                                  && AppBridge.library.meetingsFolderID === modelData.id
                        onActivated: AppBridge.library.openFolder(modelData.id)
                    }
                }
            }
        }

        // One foot at a time, so that its controls' identifiers are unique.
        MadeWhile {
            when: root.full

            delegate: StatusCard {
                Layout.preferredWidth: root.width
            }
        }
        MadeWhile {
            when: !root.full

            delegate: RailFooter {
                Layout.preferredWidth: root.width
            }
        }
    }

    Hairline {
        edge: Qt.RightEdge
        color: Tok.border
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

    // The rail's foot: the readiness dot, the update offer and Settings.
    component RailFooter: ColumnLayout {
        spacing: Metrics.space.group

        Rectangle {
            objectName: AccessibilityID.sidebarReadiness
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Metrics.space.group
            // Its size for the layout, which may otherwise lay it out at none.
            implicitWidth: 8
            implicitHeight: implicitWidth
            radius: implicitWidth / 2
            color: root.toneColor(AppBridge.statusCard.readinessTone)
            Accessible.role: Accessible.Indicator
            Accessible.name: AppBridge.statusCard.readinessText
            ToolTip.visible: readinessHover.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: AppBridge.statusCard.readinessText

            HoverHandler {
                id: readinessHover
            }
        }
        UpdateButton {
            visible: AppBridge.statusCard.updateShown
            Layout.alignment: Qt.AlignHCenter
            status: AppBridge.statusCard.updateStatus
            size: 28
            onInstall: AppBridge.statusCard.installUpdate()
        }
        IconButton {
            objectName: AccessibilityID.sidebarSettings
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Metrics.space.m
            iconName: "settings"
            size: 20
            color: Tok.t2
            frame: 34
            help: CommandKeys.hint(qsTr("Settings"), "settings")
            onActivated: root.openSettings()
        }
    }
}
