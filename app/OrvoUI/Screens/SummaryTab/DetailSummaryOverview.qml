pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// A meeting's summary as section cards under a fixed header: the counts,
// fold-all, Edit, and one jump pill per section that unfolds, scrolls to
// and flashes its card. `edit` asks the Summary tab for the document. Its
// presenter is the tab's: the folds, the flash and the entrance are this
// view's, made afresh with it and handed back when it goes.
//
//     DetailSummaryOverview { overview: tab.summary.overview; onEdit: tab.edit() }
FocusScope {
    id: root

    required property SummaryOverviewModel overview
    property var bridge: AppBridge
    property MermaidRenderers renderers: null
    // Made with its tab: the cards and counts stand at rest from the first
    // frame instead of making their entrance.
    property bool atRest: false
    readonly property bool stillMotion: Environment.reduceMotion || Environment.staticMotion || root.atRest
    signal edit()

    readonly property int sizeClass: root.bridge ? root.bridge.layout.sizeClass : 2
    readonly property bool wide: root.sizeClass >= 2
    readonly property real columnWidth: Math.min(1040, root.width)
    readonly property alias pillRow: pillScroll
    readonly property alias cardScroller: scroller
    property int pendingScroll: -1

    // Unfolds the section, scrolls its card to the top and flashes it.
    function jump(sectionID) {
        root.overview.jump(sectionID);
        root.pendingScroll = sectionID;
        afterLayout.restart();
    }
    function scrollTo(sectionID) {
        const card = root.findCard(cards, sectionID);
        if (!card)
            return;
        const top = card.mapToItem(cards, 0, 0).y;
        const target = Math.max(0, Math.min(top, scroller.contentHeight - scroller.height));
        scrollMotion.enabled = !Environment.reduceMotion && !Environment.staticMotion;
        scroller.contentY = target;
    }
    function findCard(item, sectionID) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.objectName === AccessibilityID.summaryOverviewSection(sectionID))
                return child;
            const inner = root.findCard(child, sectionID);
            if (inner)
                return inner;
        }
        return null;
    }
    function openCitation(lineID, time, meetingID) {
        root.overview.openCitation(lineID, time, meetingID);
    }

    objectName: AccessibilityID.summaryOverview
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Summary overview")

    // The unfolded card has its place once the columns have laid out again.
    Timer {
        id: afterLayout
        interval: 0
        onTriggered: root.scrollTo(root.pendingScroll)
    }

    Binding {
        target: root.overview
        property: "staticMotion"
        value: root.stillMotion
    }
    Binding {
        target: root.overview
        property: "entered"
        value: true
    }
    Component.onDestruction: {
        if (root.overview)
            root.overview.reset();
    }

    Column {
        id: header
        x: Math.max(0, (root.width - root.columnWidth) / 2)
        width: root.columnWidth
        spacing: Metrics.space.group

        Item {
            id: firstRow
            width: header.width
            height: Math.max(statChips.height, buttons.height)

            FlowRow {
                id: statChips
                width: Math.max(0, firstRow.width - buttons.width - Metrics.space.group)
                spacing: Metrics.space.s
                lineSpacing: Metrics.space.snug
                Repeater {
                    model: root.overview.stats
                    Rectangle {
                        id: chip
                        required property overviewStat modelData
                        readonly property color fg: Tok[chip.modelData.tint.fg]
                        implicitWidth: chipRow.implicitWidth + Metrics.space.group * 2
                        implicitHeight: 28
                        radius: height / 2
                        color: Tok[chip.modelData.tint.bg]
                        Accessible.role: Accessible.StaticText
                        Accessible.name: chip.modelData.count + " " + chip.modelData.label
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: Metrics.space.snug
                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: chip.modelData.icon
                                size: 14
                                color: chip.fg
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: String(root.overview.statsShown ? chip.modelData.count : 0)
                                textFormat: Text.PlainText
                                font: Type.font(Type.BodyStrong, Environment.uiScale)
                                color: chip.fg
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.label
                                textFormat: Text.PlainText
                                font: Type.font(Type.Secondary, Environment.uiScale)
                                color: chip.fg
                            }
                        }
                    }
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                spacing: Metrics.space.group
                CompactButton {
                    id: toggleAllButton
                    objectName: AccessibilityID.summaryOverviewToggleAll
                    leadingSpacing: Metrics.space.xs
                    text: root.wide ? (root.overview.allFolded ? qsTr("Expand all") : qsTr("Collapse all")) : ""
                    leading: IconView {
                        icon: root.overview.allFolded ? "unfold_more" : "unfold_less"
                        size: 14
                        color: Tok.t1
                    }
                    Accessible.name: root.overview.allFolded ? qsTr("Expand all") : qsTr("Collapse all")
                    ToolTip.visible: hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: root.overview.allFolded ? qsTr("Expand every section")
                                                          : qsTr("Collapse every section")
                    onActivated: root.overview.toggleAll()
                }
                CompactButton {
                    objectName: AccessibilityID.summaryOverviewEdit
                    leadingSpacing: Metrics.space.xs
                    text: root.wide ? qsTr("Edit") : ""
                    leading: IconView {
                        icon: "edit"
                        size: 14
                        color: Tok.t1
                    }
                    Accessible.name: qsTr("Edit summary")
                    ToolTip.visible: hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Edit the summary as a document")
                    onActivated: root.edit()
                }
            }
        }

        Flickable {
            id: pillScroll
            visible: root.overview.sections.length >= 2
            width: header.width
            height: pills.height
            contentWidth: pills.width
            contentHeight: pills.height
            clip: !root.wide
            interactive: !root.wide && pills.width > width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            FlowRow {
                id: pills
                width: root.wide ? pillScroll.width : implicitWidth
                spacing: Metrics.space.snug
                lineSpacing: Metrics.space.snug
                Repeater {
                    model: root.overview.sections
                    SummaryOverviewJumpPill {
                        id: pill
                        required property overviewSection modelData
                        section: pill.modelData
                        maximumWidth: pillScroll.width
                        onAction: root.jump(pill.modelData.id)
                        onActiveFocusChanged: {
                            if (pill.activeFocus && pillScroll.interactive)
                                pillScroll.contentX = Math.max(0, Math.min(pill.x, pillScroll.contentWidth
                                                                         - pillScroll.width));
                        }
                    }
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.topMargin: Metrics.space.m
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: cards.height + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }
        Behavior on contentY {
            id: scrollMotion
            enabled: false
            SpringAnimation { spring: 3; damping: 0.5 }
        }

        Column {
            id: cards
            x: Math.max(0, (scroller.width - root.columnWidth) / 2) + 3
            width: root.columnWidth - 6
            y: 3
            spacing: Metrics.space.m

            Repeater {
                model: root.overview.lead
                OverviewCard {
                    width: cards.width
                }
            }

            Column {
                visible: !root.overview.twoColumns
                width: cards.width
                spacing: Metrics.space.m
                Repeater {
                    model: root.overview.twoColumns ? [] : root.overview.following
                    OverviewCard {
                        width: cards.width
                    }
                }
            }

            Row {
                visible: root.overview.twoColumns
                width: cards.width
                spacing: Metrics.space.m
                Repeater {
                    model: root.overview.twoColumns ? [root.overview.left, root.overview.right] : []
                    Column {
                        id: column
                        required property var modelData
                        width: (cards.width - Metrics.space.m) / 2
                        spacing: Metrics.space.m
                        Repeater {
                            model: column.modelData
                            OverviewCard {
                                width: column.width
                            }
                        }
                    }
                }
            }
        }
    }

    // A card over the model, named by its section so a jump finds it.
    component OverviewCard: SectionCard {
        id: card
        required property overviewSection modelData
        section: card.modelData
        order: card.modelData.order
        // A list the card can search as an array.
        folded: Array.from(root.overview.folded).indexOf(card.modelData.id) >= 0
        flashed: root.overview.flashed === card.modelData.id
        overview: root.overview
        renderers: root.renderers
        objectName: AccessibilityID.summaryOverviewSection(card.modelData.id)
        onToggle: root.overview.toggle(card.modelData.id)
        onOpen: (lineID, time, meetingID) => root.openCitation(lineID, time, meetingID)
    }
}
