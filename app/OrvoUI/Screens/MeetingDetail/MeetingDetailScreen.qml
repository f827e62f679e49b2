pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets
import Orvo.Screens

// The screen of one stored meeting: the toolbar with its more menu, the
// header (the title renamed in place, the star, the facts, the workspace,
// AI access and tags), the five tabs, and by width class the meeting list
// by workspace on the leading side (xl) and the transcript inspector on the
// trailing side. Everything comes from `MeetingDetailModel`; switching tabs
// records no history, opening a meeting from the list and Back do.
//
// The tabs' views belong to their own screens: each is a component slot
// (`summaryTab`, `transcriptTab`, `actionsTab`, `chatTab`, `infoTab`)
// loaded while its tab is open; until one is given the tab stays empty. A tab's root may
// declare `meetingID` and `inspectorVisible`; the screen sets them.
//
//     MeetingDetailScreen { meetingID: screen.meetingID; tab: screen.tab
//                           summaryTab: Component { DetailSummaryTab {} } }
Item {
    id: root

    property string meetingID
    // An AppEnums.DetailTab.
    property int tab: AppEnums.DetailTab.Summary
    property Component summaryTab: null
    property Component transcriptTab: null
    property Component actionsTab: null
    property Component chatTab: null
    property Component infoTab: null

    // The window's width class, a LayoutClass.Width.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    // Below a tall window the title joins the toolbar's row and the tabs
    // share theirs with the facts, so the transcript and summary keep the
    // height; the narrowest class has no room beside the buttons for it.
    readonly property bool oneRowHeader: !WindowLayout.context.isTall && WindowLayout.context.atLeastS
    readonly property alias detail: detail
    readonly property alias titleEditor: titleEditor
    readonly property alias moreMenu: moreMenu
    readonly property real inspectorReveal: inspectorSlot.reveal
    readonly property var tabSlots: [root.summaryTab, root.transcriptTab, root.actionsTab,
                                     root.chatTab, root.infoTab]

    MeetingDetailModel {
        id: detail
        bridge: AppBridge
        meetingID: root.meetingID
        tab: root.tab
        sizeClass: root.sizeClass
    }

    // Tooltips end in two spaces and the key; assistive tools hear the
    // words before them.
    function spoken(help: string): string {
        const cut = help.indexOf("  ");
        return cut < 0 ? help : help.substring(0, cut);
    }

    component ToolbarButton: ToolbarTextButton {
        id: toolbarButton
        property string help: ""
        property string spokenTitle: ""
        fontSize: 12.5
        iconColor: Tok.t1
        opacity: enabled ? 1 : 0.45
        Layout.alignment: Qt.AlignVCenter
        Accessible.name: toolbarButton.spokenTitle
        ToolTip.visible: toolbarButton.hovered && toolbarButton.help.length > 0
        ToolTip.text: toolbarButton.help
    }

    component Fact: Item {
        default property alias content: holder.data
        implicitWidth: holder.childrenRect.width
        implicitHeight: 28
        Item {
            id: holder
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Made in xl only.
        MadeWhile {
            when: detail.showsList
            delegate: meetingList
        }

        ColumnLayout {
            id: main
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ScreenToolbar {
                id: toolbar
                Layout.fillWidth: true
                leading: Metrics.space.group
                trailing: Metrics.space.m
                spacing: Metrics.space.snug
                showsDivider: false

                IconButton {
                    objectName: AccessibilityID.detailBack
                    iconName: "chevron_left"
                    size: 20
                    color: Tok.t2
                    frame: 28
                    help: CommandKeys.hint(qsTr("Back"), "back")
                    Accessible.name: root.spoken(help)
                    onActivated: detail.back()
                }
                Text {
                    visible: !root.oneRowHeader
                    text: qsTr("Meetings")
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Body
                }
                Item {
                    visible: !root.oneRowHeader
                    Layout.fillWidth: true
                }
                // The title's place in a window below tall: all the room the
                // buttons leave.
                Item {
                    id: toolbarTitleSlot
                    visible: root.oneRowHeader
                    Layout.fillWidth: true
                    Layout.leftMargin: Metrics.space.xxs
                    Layout.rightMargin: Metrics.space.snug
                    implicitHeight: titleRow.implicitHeight
                }
                ToolbarButton {
                    objectName: AccessibilityID.detailAsk
                    iconName: "auto_awesome"
                    iconColor: Tok.accentText
                    title: detail.wide ? qsTr("Ask") : ""
                    spokenTitle: qsTr("Ask")
                    onActivated: detail.ask()
                }
                ToolbarButton {
                    objectName: AccessibilityID.summaryToggleTranscript
                    visible: detail.showsTranscriptToggle
                    iconName: "view_column_2"
                    title: detail.wide ? qsTr("Transcript") : ""
                    spokenTitle: qsTr("Transcript")
                    selected: detail.summaryTranscriptVisible
                    help: qsTr("Show or hide the transcript")
                    Accessible.checkable: detail.wide
                    Accessible.checked: detail.wide && detail.summaryTranscriptVisible
                    onActivated: detail.toggleTranscript()
                }
                ToolbarButton {
                    objectName: AccessibilityID.detailSplit
                    visible: detail.showsSplit
                    iconName: "view_column_2"
                    title: qsTr("Split")
                    spokenTitle: qsTr("Split")
                    selected: detail.splitDetail
                    help: qsTr("Summary + Transcript side by side")
                    Accessible.checkable: true
                    Accessible.checked: detail.splitDetail
                    onActivated: detail.toggleSplit()
                }
                ToolbarButton {
                    objectName: AccessibilityID.detailRegenerate
                    iconName: "refresh"
                    title: detail.wide ? qsTr("Regenerate") : ""
                    spokenTitle: qsTr("Regenerate")
                    enabled: detail.regenerateEnabled
                    onActivated: detail.regenerate()
                }
                ToolbarButton {
                    objectName: AccessibilityID.detailShare
                    iconName: "ios_share"
                    title: detail.wide ? qsTr("Share") : ""
                    spokenTitle: qsTr("Share")
                    help: CommandKeys.hint(qsTr("Share / Export"), "export")
                    onActivated: detail.share()
                }
                T.AbstractButton {
                    id: more
                    objectName: AccessibilityID.detailMore
                    Layout.alignment: Qt.AlignVCenter
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    implicitWidth: Metrics.dim.hitTarget
                    implicitHeight: implicitWidth
                    padding: 0
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: qsTr("More")
                    Accessible.onPressAction: more.openMenu()
                    ToolTip.visible: hovered && !moreMenu.visible
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("More")

                    function openMenu() {
                        moreMenu.popup(more, more.width - moreMenu.width, more.height + 4);
                    }

                    onClicked: openMenu()
                    Keys.onReturnPressed: openMenu()
                    Keys.onEnterPressed: openMenu()

                    contentItem: MoreMenuLabel {}
                    background: FocusedFill {
                        radius: Metrics.radius.control
                        color: more.hovered ? ControlRules.hoverWash(Environment.colorScheme)
                                            : "transparent"
                        focused: more.visualFocus
                    }
                }
            }

            Item {
                id: header
                readonly property bool compact: !detail.wide
                readonly property real sidePadding: compact ? 16 : 24
                // One row: the tabs, then as many facts as fit beside them
                // (the rest stay out of that row); in a narrow window the
                // facts keep a row of their own under the tabs.
                readonly property bool factsBesideTabs: root.oneRowHeader
                    && headerColumn.width - tabs.implicitWidth - headerColumn.columnSpacing >= 220
                Layout.fillWidth: true
                implicitHeight: headerColumn.implicitHeight + headerColumn.y
                                + (root.oneRowHeader ? Metrics.space.s
                                   : header.compact ? Metrics.space.group : Metrics.space.m)

                GridLayout {
                    id: headerColumn
                    x: header.sidePadding
                    y: root.oneRowHeader ? 0 : Metrics.space.xxs
                    width: header.width - header.sidePadding * 2
                    columns: 2
                    rowSpacing: Metrics.space.s
                    columnSpacing: Metrics.space.l

                    Item {
                        id: tallTitleSlot
                        visible: !root.oneRowHeader
                        Layout.row: 0
                        Layout.column: 0
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        implicitHeight: titleRow.implicitHeight
                    }

                    FlowRow {
                        id: facts
                        Layout.row: header.factsBesideTabs ? 2 : 1
                        Layout.column: header.factsBesideTabs ? 1 : 0
                        Layout.columnSpan: header.factsBesideTabs ? 1 : 2
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        Layout.preferredHeight: header.factsBesideTabs ? 28 : implicitHeight
                        clip: header.factsBesideTabs
                        spacing: Metrics.space.group
                        lineSpacing: Metrics.space.snug

                        Fact {
                            Text {
                                text: detail.whenText
                                textFormat: Text.PlainText
                                color: Tok.t2
                                Styled.textStyle: Type.Secondary
                            }
                        }
                        Fact {
                            Text {
                                text: "·"
                                textFormat: Text.PlainText
                                color: Tok.t2
                                Styled.textStyle: Type.Secondary
                                Accessible.ignored: true
                            }
                        }
                        Fact {
                            Text {
                                text: detail.durationText
                                textFormat: Text.PlainText
                                color: Tok.t2
                                font: Type.mono(12)
                            }
                        }
                        Fact {
                            Text {
                                text: "·"
                                textFormat: Text.PlainText
                                color: Tok.t2
                                Styled.textStyle: Type.Secondary
                                Accessible.ignored: true
                            }
                        }
                        Fact {
                            visible: detail.meeting.people.length > 0
                            AvatarStack {
                                people: detail.meeting.people
                                max: 4
                                size: 20
                                outline: Tok.win
                                avatarSpacing: -2
                            }
                        }
                        Fact {
                            TemplatePill {
                                text: detail.meeting.templateName
                                tint: Tok.t1
                            }
                        }
                        // Left out for a meeting the store does not know.
                        Fact {
                            visible: detail.found

                            MadeWhile {
                                when: detail.found

                                FolderMenuChip {
                                    objectName: AccessibilityID.detailFolder
                                    current: detail.folderID
                                    offersNewFolder: true
                                    onChoose: folderID => detail.moveTo(folderID)
                                    onNewFolder: detail.newFolder()
                                }
                            }
                        }
                        Fact {
                            AIStatusButton {
                                targetKind: AIAccessArea.Meeting
                                targetID: root.meetingID
                                identifier: AccessibilityID.meetingAIAccess
                            }
                        }
                        // A meeting recorded without its speech models, while
                        // its transcript is made from its audio.
                        Fact {
                            visible: detail.transcriptWaiting

                            Row {
                                objectName: AccessibilityID.detailTranscriptProgress
                                spacing: Metrics.space.snug
                                Accessible.role: Accessible.ProgressBar
                                Accessible.name: detail.transcriptStatus

                                ProgressBar {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 72
                                    height: 4
                                    fraction: detail.transcriptFraction
                                    label: detail.transcriptStatus
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: detail.transcriptStatus
                                    textFormat: Text.PlainText
                                    color: Tok.t2
                                    Styled.textStyle: Type.Secondary
                                }
                            }
                        }
                        Repeater {
                            model: detail.meeting.tags
                            Fact {
                                id: tagFact
                                required property string modelData
                                TagView {
                                    text: "#" + tagFact.modelData
                                    size: 11
                                    tint: Tok.t2
                                }
                            }
                        }
                    }

                    SegmentedControl {
                        id: tabs
                        objectName: AccessibilityID.detailTabs
                        Layout.row: 2
                        Layout.column: 0
                        Layout.columnSpan: header.factsBesideTabs ? 1 : 2
                        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                        Layout.topMargin: root.oneRowHeader ? 0 : Metrics.space.xs
                        options: detail.tabOptions
                        segmentIDs: detail.tabIDs
                        selection: root.tab
                        segmentHeight: 24
                        fontSize: 12.5
                        paddingX: Metrics.space.m
                        radius: Metrics.radius.frame
                        onSelected: index => {
                            detail.selectTab(index);
                            tabs.selection = Qt.binding(() => root.tab);
                        }
                    }
                }
                Hairline {
                    edge: Qt.BottomEdge
                    color: Tok.border
                }
            }

            Item {
                id: tabView
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                Repeater {
                    model: detail.tabNames

                    Loader {
                        id: tabLoader
                        required property string modelData
                        required property int index
                        objectName: AccessibilityID.detailTabContent(modelData)
                        anchors.fill: parent
                        active: root.tab === index
                        visible: active
                        sourceComponent: root.tabSlots[index]

                        onLoaded: {
                            if ("meetingID" in tabLoader.item)
                                tabLoader.item.meetingID = Qt.binding(() => root.meetingID);
                            if ("inspectorVisible" in tabLoader.item)
                                tabLoader.item.inspectorVisible = Qt.binding(() => detail.inspectorVisible);
                        }
                    }
                }
            }
        }

        // Moves in from the trailing edge, fades under reduce motion, and
        // simply appears under static motion.
        Item {
            id: inspectorSlot
            property real reveal: detail.inspectorVisible ? 1 : 0
            Behavior on reveal {
                enabled: !Environment.staticMotion
                NumberAnimation {
                    duration: Environment.reduceMotion ? 150 : 180
                    easing.type: Easing.OutQuad
                }
            }
            Layout.fillHeight: true
            Layout.preferredWidth: Environment.reduceMotion ? (detail.inspectorVisible ? detail.inspectorWidth : 0)
                                                            : detail.inspectorWidth * reveal
            clip: true

            // Made only while it shows, or moves in or out.
            MadeWhile {
                when: inspectorSlot.reveal > 0

                Item {
                    width: detail.inspectorWidth
                    height: inspectorSlot.height

                    TranscriptInspector {
                        objectName: AccessibilityID.detailInspector
                        anchors.fill: parent
                        opacity: Environment.reduceMotion ? inspectorSlot.reveal : 1
                        meetingID: root.meetingID
                        panelWidth: detail.inspectorWidth
                    }
                    PanelDivider {
                        panel: AppEnums.Panel.TranscriptInspector
                        edge: Qt.LeftEdge
                        x: 0
                        z: 2
                    }
                }
            }
        }
    }

    // The title and the star, in the header's first row of a tall window,
    // else in the toolbar.
    RowLayout {
        id: titleRow
        parent: root.oneRowHeader ? toolbarTitleSlot : tallTitleSlot
        anchors.fill: parent
        spacing: Metrics.space.s

        MeetingTitleEditor {
            id: titleEditor
            Layout.fillWidth: titleEditor.editing
            Layout.maximumWidth: titleRow.width - titleRow.spacing - star.width
            Layout.alignment: Qt.AlignVCenter
            title: detail.meeting.title
            size: root.oneRowHeader ? Math.min(detail.titleSize, 16) : detail.titleSize
            lines: root.oneRowHeader ? 1 : 2
            editRequested: detail.titleEditRequested
            onDidStartEditing: detail.startedEditing()
            onSave: newTitle => detail.rename(newTitle)
        }
        T.AbstractButton {
            id: star
            objectName: AccessibilityID.detailStar
            readonly property bool starred: detail.meeting.starred
            Layout.alignment: Qt.AlignVCenter
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            implicitWidth: 26
            implicitHeight: implicitWidth
            padding: 0
            onClicked: detail.toggleStar()
            Keys.onReturnPressed: detail.toggleStar()
            Keys.onEnterPressed: detail.toggleStar()
            Accessible.role: Accessible.Button
            Accessible.name: starred ? qsTr("Starred") : qsTr("Not starred")
            ToolTip.visible: hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: starred ? qsTr("Unstar") : qsTr("Star")

            contentItem: Item {
                IconView {
                    anchors.centerIn: parent
                    icon: star.starred ? "star" : "star_outline"
                    size: 19
                    color: star.starred ? Tok.warn : Tok.t3
                    opacity: star.starred ? 1 : 0.6
                }
            }
            background: FocusRing {
                radius: Metrics.radius.control
                visible: star.visualFocus
            }
        }
        Item {
            Layout.fillWidth: !titleEditor.editing
        }
    }

    Menu {
        id: moreMenu
        objectName: AccessibilityID.detailMoreMenu
        padding: Metrics.inset.menu
        background: MenuCard {}
        delegate: MenuEntry {
            id: submenuEntry
            objectName: AccessibilityID.detailMoreMove
            glyph: "folder"
            arrow: Item {
                x: submenuEntry.width - width - 6
                y: (submenuEntry.height - height) / 2
                implicitWidth: 14
                implicitHeight: implicitWidth

                IconView {
                    anchors.centerIn: parent
                    icon: "chevron_right"
                    size: 14
                    color: submenuEntry.highlighted ? Tok.onAccent : Tok.t2
                }
            }
        }

        MenuEntry {
            objectName: AccessibilityID.detailMoreExport
            text: qsTr("Export…")
            glyph: "ios_share"
            onTriggered: detail.share()
        }
        FolderMenuItems {
            title: qsTr("Move to Workspace")
            current: detail.folderID
            offersNewFolder: true
            onChoose: folderID => detail.moveTo(folderID)
            onNewFolder: detail.newFolder()
        }
        MenuDivider {}
        MenuEntry {
            id: deleteEntry
            objectName: AccessibilityID.detailMoreDelete
            text: qsTr("Delete Meeting…")
            glyph: "delete"
            onTriggered: detail.deleteMeeting()
            contentItem: Row {
                spacing: Metrics.space.snug

                Item {
                    width: 14
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                }
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: deleteEntry.glyph
                    size: 14
                    color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: deleteEntry.text
                    textFormat: Text.PlainText
                    color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
                    font: deleteEntry.font
                }
            }
        }
    }

    Component {
        id: meetingList

        Rectangle {
            objectName: AccessibilityID.detailList
            Layout.preferredWidth: 260
            Layout.fillHeight: true
            color: Tok.win

            Hairline {
                edge: Qt.RightEdge
                color: Tok.border
            }
            Text {
                id: listTitle
                objectName: AccessibilityID.detailListTitle
                x: Metrics.space.l
                width: parent.width - x * 2
                height: Metrics.dim.toolbar
                verticalAlignment: Text.AlignVCenter
                text: detail.listTitle
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.Headline
            }
            Flickable {
                id: listScroll
                y: Metrics.dim.toolbar
                width: parent.width - Metrics.dim.hairline
                height: parent.height - Metrics.dim.toolbar
                contentHeight: listRows.implicitHeight + Metrics.space.s
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                Column {
                    id: listRows
                    x: Metrics.space.s
                    width: listScroll.width - x * 2
                    spacing: Metrics.space.xxs
                    // A group opening or closing eases the rows below it
                    // into place; at once under reduced motion.
                    move: Environment.motionAllowed ? groupMotion : null

                    Transition {
                        id: groupMotion
                        NumberAnimation {
                            properties: "y"
                            duration: 150
                            easing.type: Easing.OutQuad
                        }
                    }

                    Repeater {
                        model: detail.rows

                        Column {
                            id: listEntry
                            required property string key
                            required property bool isGroup
                            required property string groupKey
                            required property string folderID
                            required property int count
                            required property bool expanded
                            required property string meetingID
                            required property string title
                            required property string meta
                            width: listRows.width

                            MadeWhile {
                                when: listEntry.isGroup

                                MeetingListGroupHeader {
                                    width: listEntry.width
                                    folderID: listEntry.folderID
                                    count: listEntry.count
                                    expanded: listEntry.expanded
                                    onToggle: detail.toggleGroup(listEntry.groupKey)
                                }
                            }
                            MadeWhile {
                                when: !listEntry.isGroup

                                T.AbstractButton {
                                    id: rowButton
                                    objectName: AccessibilityID.detailListMeeting(listEntry.meetingID)
                                    readonly property bool current: listEntry.meetingID === root.meetingID
                                    width: listEntry.width
                                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                                    hoverEnabled: true
                                    focusPolicy: Qt.StrongFocus
                                    leftPadding: Metrics.space.group
                                    rightPadding: Metrics.space.group
                                    topPadding: Metrics.space.s
                                    bottomPadding: Metrics.space.s
                                    onClicked: detail.openMeeting(listEntry.meetingID)
                                    Keys.onReturnPressed: detail.openMeeting(listEntry.meetingID)
                                    Keys.onEnterPressed: detail.openMeeting(listEntry.meetingID)
                                    Accessible.role: Accessible.Button
                                    Accessible.name: listEntry.title
                                    Accessible.description: listEntry.meta

                                    contentItem: Column {
                                        spacing: Metrics.space.xxs

                                        Text {
                                            width: parent.width
                                            text: listEntry.title
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font: Type.ui(12.5, 600)
                                            color: Tok.t1
                                            Accessible.ignored: true
                                        }
                                        Text {
                                            width: parent.width
                                            text: listEntry.meta
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: Tok.t2
                                            Styled.textStyle: Type.Meta
                                            Accessible.ignored: true
                                        }
                                    }
                                    background: FocusedFill {
                                        radius: Metrics.radius.frame
                                        color: rowButton.current ? Tok.sel : "transparent"
                                        focused: rowButton.visualFocus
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
