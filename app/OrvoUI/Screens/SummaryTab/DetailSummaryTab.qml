pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One meeting's Summary tab: the web page or the text form, chosen per
// meeting. The text form is a column of pieces (the job card while a
// summary is made, the comparison area, the content) with the summary
// document below them: the editor bound to the tab's draft, its
// translation beside, inside or instead of it, and a strip of the
// diagrams the draft holds. Every rule lives in `DetailSummaryTabState`;
// this file only binds to its one flag per piece.
//
// Made with the detail screen's model, whose part is the tab's presenter
// and follows the meeting on show; a new meeting saves the old draft to the
// old meeting first. The tab's pieces take theirs from it, and hand back
// what was a view's own when that view goes: the tab its state, so the next
// tab starts as a new one.
//
//     MeetingDetailScreen { summaryTab: Qt.resolvedUrl("DetailSummaryTab.qml") }
Item {
    id: root

    // The screen's model, which owns this tab's presenter.
    required property MeetingDetailModel detail
    readonly property DetailSummaryTabModel summary: root.detail.summary
    property bool inspectorVisible: false
    property MermaidRenderers diagramRenderers: null
    // What draws the web page; null for the web view.
    property Component webPageComponent: null
    readonly property DetailSummaryTabState tabState: root.summary.tabState
    readonly property SummaryMakingModel maker: root.summary.maker
    readonly property bool still: Environment.reduceMotion || Environment.staticMotion
    readonly property real inset: root.tabState.wide ? 20 : Metrics.space.m
    // Below a tall window the text form's controls share the style bar's
    // row, so that the summary keeps the height (from class S on: the
    // narrowest would only stack them beside the switch).
    readonly property bool controlsInStyleBar: !WindowLayout.context.isTall
                                               && WindowLayout.context.atLeastS && !root.tabState.webForm
    // The response time of a spring, eased.
    readonly property int springMs: 380
    // Until the tab's first turn is over. An overview made with the tab, as
    // a meeting or its Summary tab opens, stands at rest: the cards' entrance,
    // one after another, would keep the opening moving for the best part of
    // a second. One made later, for a summary that came while the tab was
    // open, makes its entrance.
    property bool opening: true

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Summary")

    Timer {
        interval: 0
        running: true
        onTriggered: root.opening = false
    }

    Binding {
        target: root.summary
        property: "inspectorVisible"
        value: root.inspectorVisible
    }
    Binding {
        target: root.tabState
        property: "active"
        value: root.visible
    }
    Component.onDestruction: {
        if (root.summary)
            root.summary.close();
    }

    // Over both forms: the switch between them, the page's layout and its
    // edit and rewrite.
    SummaryStyleBar {
        id: styleBar

        anchors.left: parent.left
        anchors.right: parent.right
        web: root.summary.web
        tabState: root.tabState
        wide: root.tabState.wide
    }

    // The web form.
    Item {
        id: webForm

        objectName: AccessibilityID.summaryWeb
        anchors.fill: parent
        anchors.topMargin: styleBar.height
        visible: opacity > 0
        opacity: root.tabState.webForm ? 1 : 0
        Accessible.role: Accessible.Pane
        Accessible.name: qsTr("Summary page")
        Behavior on opacity {
            enabled: !root.still
            NumberAnimation { duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
        }

        // Made only while the web form shows.
        MadeWhile {
            when: root.tabState.webForm
            delegate: DetailWebSummary {
                width: webForm.width
                height: webForm.height
                summary: root.summary
                wide: root.tabState.wide
                pageComponent: root.webPageComponent
                diagramRenderers: root.diagramRenderers
            }
        }
    }

    // The text form: the main column.
    Item {
        id: textForm

        objectName: AccessibilityID.summaryWorkspace
        anchors.fill: parent
        anchors.topMargin: styleBar.height
        visible: opacity > 0
        opacity: root.tabState.webForm ? 0 : 1
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Summary workspace")
        Behavior on opacity {
            enabled: !root.still
            NumberAnimation { duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
        }

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: root.inset
            anchors.rightMargin: root.inset + (root.tabState.railInline ? sourceRail.width : 0)
            spacing: Metrics.space.m

            Item {
                id: controlsSlot
                Layout.fillWidth: true
                Layout.preferredHeight: controls.implicitHeight
                visible: root.tabState.showsControls && !root.controlsInStyleBar
            }

            SummaryTranslationStrip {
                Layout.fillWidth: true
                visible: root.tabState.showsTranslationProgress
                tabState: root.tabState
            }

            SummaryJobCard {
                id: jobCard
                Layout.fillWidth: true
                visible: root.tabState.showsJobCard
                maker: root.maker
                generatingPresenter: root.summary.textGenerating
                transform: Translate { id: jobRise }
                onVisibleChanged: if (visible) jobFade.restart()

                SummaryCardFade {
                    id: jobFade
                    card: jobCard
                    rise: jobRise
                }
            }

            SummarySpeakersNote {
                Layout.fillWidth: true
                visible: root.tabState.showsSpeakersChangedNote
                maker: root.maker
            }

            // The comparison with an earlier version: a scroll area of its
            // own, exactly 180 high, whose card is placed by the version
            // comparison.
            Flickable {
                id: comparison

                objectName: AccessibilityID.summaryCompareCard
                Layout.fillWidth: true
                Layout.preferredHeight: 180
                Layout.minimumHeight: 180
                Layout.maximumHeight: 180
                visible: root.tabState.showsComparison
                clip: true
                contentWidth: width
                contentHeight: Math.max(height, compareSlot.implicitHeight)
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTr("Version comparison")
                // Shown whenever the card does not fit.
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                    visible: comparison.contentHeight > comparison.height
                }

                Item {
                    id: compareSlot
                    width: comparison.width
                    implicitHeight: compareCard.implicitHeight

                    SummaryCompareCard {
                        id: compareCard
                        width: compareSlot.width - (comparison.contentHeight > comparison.height ? 10 : 0)
                        height: implicitHeight
                        maker: root.maker
                    }
                }
            }

            SummaryEmptyCard {
                Layout.fillWidth: true
                visible: root.tabState.showsEmptyCard
                aiOn: root.maker.aiAllowed
                icon: "summarize"
                title: qsTr("No summary yet")
                detail: qsTr("Generate a summary with decisions, open questions and action items, each citing the transcript.")
                makeText: qsTr("Generate summary")
                waitTitle: root.maker.waitTitle
                waitDetail: root.maker.waitDetail
                canMake: root.maker.hasLines
                onMake: root.maker.openComposer()
                onReviewAccess: root.maker.reviewAccess()
            }

            // The content: the overview of section cards, or the document
            // that its Edit opens.
            // Made only while shown, so the overview and the document are
            // never both alive.
            MadeWhile {
                id: overviewView

                when: root.tabState.showsOverview
                delegate: DetailSummaryOverview {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    atRest: root.opening
                    overview: root.summary.overview
                    renderers: root.diagramRenderers
                    onEdit: root.maker.editDocument()
                }
            }

            SummaryDocumentArea {
                id: documentArea

                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: opacity > 0
                opacity: root.tabState.showsDocument ? 1 : 0
                tabState: root.tabState
                diagramRenderers: root.diagramRenderers
                still: root.still
                springMs: root.springMs
                Behavior on opacity {
                    enabled: !root.still
                    NumberAnimation { duration: root.springMs; easing.type: Easing.OutCubic }
                }
            }

            // The assistant, made afresh at each opening so its composer
            // starts empty; its proposal stays with the tab.
            MadeWhile {
                when: root.tabState.showsAssistantComposer
                delegate: SummaryAssistantPanel {
                    Layout.fillWidth: true
                    tabState: root.tabState
                    draft: root.summary.assistantDraft
                }
            }

            // Nothing to show yet: the column keeps its pieces at the top.
            Item {
                Layout.fillHeight: true
                visible: !documentArea.visible && overviewView.count === 0
            }
        }

        // The sources, beside the column or over its trailing edge, sliding
        // in from that edge.
        SummarySourceRail {
            id: sourceRail

            readonly property bool shown: root.tabState.railInline || root.tabState.railFloating
            // Set once the tab has drawn: it opens with the rail in place,
            // not sliding in as its meeting and width arrive, which kept an
            // opened meeting redrawing for a fifth of a second.
            property bool placed: false

            anchors.top: parent.top
            anchors.bottom: parent.bottom
            x: shown ? textForm.width - width : textForm.width
            visible: x < textForm.width
            tabState: root.tabState
            floating: root.tabState.railFloating
            Behavior on x {
                enabled: !root.still && sourceRail.placed
                NumberAnimation { duration: Metrics.motion.standardDuration; easing.type: Easing.OutQuad }
            }
            Connections {
                target: sourceRail.Window.window
                enabled: !sourceRail.placed
                function onFrameSwapped() {
                    sourceRail.placed = true;
                }
            }
        }

        // The generation composer over the top of the column, made afresh
        // at each opening so its instruction starts empty.
        MadeWhile {
            when: root.tabState.showsGenerationComposer
            delegate: GenerationComposer {
                id: composer
                y: root.inset
                x: (textForm.width - width) / 2
                width: Math.min(760, textForm.width - root.inset * 2)
                height: implicitHeight
                allowed: root.maker.aiAllowed
                onCancel: root.maker.cancelComposer()
                onGenerate: instruction => root.maker.generate(instruction)

                ShadowImage {
                    z: -1
                    look: ShadowImages.drop(12, 0.28, 18, 8)
                }
                transform: Translate { id: composerRise }
                Component.onCompleted: composerFade.restart()

                SummaryCardFade {
                    id: composerFade
                    card: composer
                    rise: composerRise
                }
            }
        }
    }

    SummaryControls {
        id: controls
        parent: root.controlsInStyleBar ? styleBar.inlineSlot : controlsSlot
        width: parent ? parent.width : 0
        visible: root.tabState.showsControls
        maker: root.maker
        tabState: root.tabState
    }
}
