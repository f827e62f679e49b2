pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The Summary tab's assistant: the composer, then the request's error, then
// the answer (the proposal) read-only with its actions: dismiss, apply a
// change to the draft it was asked for, copy, and open its sources in the
// rail.
//
//     SummaryAssistantPanel { width: column.width; tabState: tab.tabState
//                             draft: tab.summary.assistantDraft }
Column {
    id: root

    required property DetailSummaryTabState tabState
    // The composer's, the tab's.
    required property SummaryAssistantDraft draft
    readonly property SummaryAssistantPanelModel panel: panel
    readonly property SummaryAssistantComposer composer: composer

    objectName: AccessibilityID.summaryAssistantPanel
    spacing: Metrics.space.group

    SummaryAssistantPanelModel {
        id: panel
        tabState: root.tabState
    }

    SummaryAssistantComposer {
        id: composer
        width: root.width
        draft: root.draft
        selectionCount: SummaryComposerRules.characters(root.tabState.selection)
        busy: root.tabState.assistantBusy
        aiAllowed: panel.aiAllowed
        onHide: root.tabState.assistantExpanded = false
        onRun: (operation, words) => panel.run(operation, words, composer.draft)
    }

    Text {
        objectName: AccessibilityID.summaryAssistantError
        width: root.width
        visible: root.tabState.assistantError !== ""
        text: root.tabState.assistantError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tok.danger
        Styled.textStyle: Type.Secondary
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Item {
        id: proposal

        objectName: AccessibilityID.summaryProposal
        // At most 130 high; a short answer takes only its own height.
        readonly property SummaryMarkdownEditor editor: proposalView.count > 0
                                                        ? proposalView.itemAt(0) as SummaryMarkdownEditor
                                                        : null

        width: root.width
        height: editor ? Math.min(130, Math.max(40, editor.area.contentHeight + Metrics.space.group * 2)) : 0
        visible: root.tabState.hasProposal
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Proposed summary")

        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.frame
            color: Tok.surface
            borderColor: Tok.border
            borderWidth: Metrics.dim.hairline
        }
        // Made afresh for each answer: a read-only copy of its text.
        Repeater {
            id: proposalView
            model: root.tabState.hasProposal ? [root.tabState.proposalMarkdown] : []

            SummaryMarkdownEditor {
                id: proposalText
                required property string modelData
                x: Metrics.space.group
                y: Metrics.space.group
                width: proposal.width - x * 2
                height: proposal.height - y * 2
                clip: true
                editable: false
                identifier: AccessibilityID.summaryProposalText
                animateTextUpdates: false
                hasAssistance: false
                Component.onCompleted: proposalText.markdown = proposalText.modelData
            }
        }
    }

    component PlainAction: T.AbstractButton {
        id: action

        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        implicitWidth: implicitContentWidth + Metrics.space.snug * 2
        implicitHeight: Metrics.dim.compactControl
        Accessible.role: Accessible.Button
        Accessible.name: action.text
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (action.enabled) action.clicked()
        Keys.onReturnPressed: action.clicked()
        Keys.onEnterPressed: action.clicked()

        contentItem: Text {
            text: action.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: action.hovered ? Tok.t1 : Tok.accentText
            Styled.textStyle: Type.Control
        }
        background: FocusRing {
            radius: Metrics.radius.control
            visible: action.visualFocus
        }
    }

    Row {
        visible: root.tabState.hasProposal
        spacing: Metrics.space.s

        CompactButton {
            objectName: AccessibilityID.summaryDismissProposal
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Dismiss")
            Accessible.name: text
            onActivated: panel.dismiss()
        }
        CompactPrimaryButton {
            objectName: AccessibilityID.summaryApplyProposal
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.showsApply
            enabled: panel.canApply
            text: qsTr("Apply replacement")
            Accessible.name: text
            onActivated: panel.apply()
        }
        PlainAction {
            objectName: AccessibilityID.summaryCopyProposal
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Copy")
            onClicked: panel.copy()
        }
        PlainAction {
            objectName: AccessibilityID.summaryProposalSources
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.sourcesLabel !== ""
            text: panel.sourcesLabel
            onClicked: panel.showSources()
        }
    }
}
