import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The row over a meeting's summary text: overview or document, the source
// rail shown or hidden, the assistant opened to refine the summary, and the
// versions to compare or restore (only when the store holds any). Controls
// that no longer fit wrap onto a further line; narrow windows show the
// toggle and Refine as icons only.
//
//     SummaryControls { width: column.width; maker: maker; tabState: tab.tabState }
FlowRow {
    id: root

    required property SummaryMakingModel maker
    required property DetailSummaryTabState tabState
    readonly property bool compact: !root.tabState.wide

    objectName: AccessibilityID.summaryControls
    spacing: Metrics.space.group
    lineSpacing: Metrics.space.snug
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Summary controls")

    SegmentedControl {
        options: [{ label: qsTr("Overview"), icon: "category" },
                  { label: qsTr("Document"), icon: "article" }]
        segmentIDs: [AccessibilityID.summaryMode("overview"), AccessibilityID.summaryMode("document")]
        selection: root.maker.modeIndex
        segmentHeight: 26
        fontSize: Type.size(Type.Secondary)
        paddingX: 9
        radius: Metrics.radius.button
        Accessible.role: Accessible.PageTabList
        Accessible.name: qsTr("Summary view")
        Accessible.description: ToolTip.text
        ToolTip.visible: hover.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("Overview shows sections as cards. Document is the page you can edit.")
        onSelected: index => root.maker.chooseMode(index)

        HoverHandler {
            id: hover
        }
    }
    SummaryControlButton {
        objectName: AccessibilityID.summaryToggleSources
        label: root.maker.sourcesVisible ? qsTr("Hide sources") : qsTr("Sources")
        help: root.maker.sourcesVisible ? qsTr("Hide sources") : qsTr("Show sources")
        iconName: "format_list_bulleted"
        iconOnly: root.compact
        onActivated: root.maker.toggleSources(root.tabState)
    }
    SummaryTranslationControl {
        tabState: root.tabState
    }
    SummaryControlButton {
        objectName: AccessibilityID.summaryOpenAssistant
        label: qsTr("Refine summary")
        help: qsTr("Ask the AI to refine this summary")
        iconName: "auto_awesome"
        iconOnly: root.compact
        iconInLabel: true
        onActivated: root.tabState.assistantExpanded = true
    }
    SummaryVersionsMenu {
        visible: root.maker.versions.length > 0
        maker: root.maker
    }
}
