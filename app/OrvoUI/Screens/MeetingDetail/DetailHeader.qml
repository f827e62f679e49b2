pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's header under the toolbar: the place of the title in a tall
// window, the facts (DetailFactsRow) and the tab strip. Below a tall
// window the tabs share their row with as many facts as fit, and a button
// at its end opens them all, so that none is out of reach.
Item {
    id: header

    required property MeetingDetailModel detail
    required property string meetingID
    // An AppEnums.DetailTab.
    required property int tab
    required property bool oneRowHeader
    // The height of the title row that sits in `titleSlot`.
    property real titleHeight: 0
    readonly property alias titleSlot: tallTitleSlot
    // The popover that holds every fact when the row beside the tabs cuts
    // some.
    property bool factsShown: false

    readonly property bool compact: !header.detail.wide
    readonly property real sidePadding: compact ? 16 : 24
    // One row: the tabs, then as many facts as fit beside them
    // (the rest stay out of that row); in a narrow window the
    // facts keep a row of their own under the tabs.
    readonly property bool factsBesideTabs: header.oneRowHeader
        && headerColumn.width - tabs.implicitWidth - headerColumn.columnSpacing >= 220
    implicitHeight: headerColumn.implicitHeight + headerColumn.y
                    + (header.oneRowHeader ? Metrics.space.xs
                       : header.compact ? Metrics.space.group : Metrics.space.m)

    GridLayout {
        id: headerColumn
        x: header.sidePadding
        y: header.oneRowHeader ? 0 : Metrics.space.xxs
        width: header.width - header.sidePadding * 2
        columns: 2
        rowSpacing: Metrics.space.s
        columnSpacing: Metrics.space.l

        Item {
            id: tallTitleSlot
            visible: !header.oneRowHeader
            Layout.row: 0
            Layout.column: 0
            Layout.columnSpan: 2
            Layout.fillWidth: true
            implicitHeight: header.titleHeight
        }

        Item {
            id: factsSlot
            Layout.row: header.factsBesideTabs ? 2 : 1
            Layout.column: header.factsBesideTabs ? 1 : 0
            Layout.columnSpan: header.factsBesideTabs ? 1 : 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: header.factsBesideTabs ? facts.lineHeight : facts.implicitHeight

            DetailFactsRow {
                id: facts
                // Beside the tabs the facts keep one line and leave the
                // end of it to the button that shows them all.
                width: header.factsBesideTabs ? factsSlot.width - allFacts.width - Metrics.space.snug
                                              : factsSlot.width
                height: factsSlot.implicitHeight
                clip: header.factsBesideTabs
                detail: header.detail
                meetingID: header.meetingID
                oneLine: header.factsBesideTabs
            }
            ToolbarPopover {
                id: allFacts
                objectName: AccessibilityID.detailFactsMore
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: header.factsBesideTabs
                opacity: facts.overflows ? 1 : 0
                enabled: facts.overflows
                bordered: false
                popoverWidth: 340
                isPresented: header.factsShown
                onPresentedChangeRequested: presented => header.factsShown = presented
                Accessible.name: qsTr("Meeting details")
                Accessible.ignored: !facts.overflows
                ToolTip.visible: hovered && !header.factsShown
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Meeting details")
                // Borderless, so the kit draws no ring; keyboard focus still shows.
                background: Item {
                    FocusRing {
                        anchors.fill: parent
                        radius: height / 2
                        visible: allFacts.visualFocus
                    }
                }
                label: IconView {
                    icon: "expand_more"
                    size: 18
                    color: Tok.t2
                }

                // Every fact, the workspace and AI access among them, on as
                // many lines as they need.
                DetailFactsRow {
                    objectName: AccessibilityID.detailFactsPopover
                    width: allFacts.column.width
                    detail: header.detail
                    meetingID: header.meetingID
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
            Layout.topMargin: header.oneRowHeader ? 0 : Metrics.space.xs
            options: header.detail.tabOptions
            // As a script array: the control takes its ids from one, and the
            // model's list read through a typed property comes as a sequence.
            segmentIDs: Array.from(header.detail.tabIDs)
            selection: header.tab
            segmentHeight: 24
            fontSize: Type.size(Type.Control)
            paddingX: Metrics.space.m
            radius: Metrics.radius.frame
            onSelected: index => {
                header.detail.selectTab(index);
                tabs.selection = Qt.binding(() => header.tab);
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
}
