pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Sheets
import Orvo.Screens

// The Ask screen: questions about one meeting, a workspace or all meetings.
// By width class the history column on the leading side (always from l, at
// m once History opened it), the main column (toolbar, then the agent
// panel or, in ask mode, the empty state with its suggestions, the demo
// library's demonstration answer or the conversation, each over the
// composer) and from l the sources of the newest answer. What shows comes
// from `AskScreenModel`; the history flag, the picker's flag, the draft and
// the field's focus are the screen's own and start afresh with it. The
// conversation follows its newest turn whenever the number of turns
// changes to a non-zero count, never for an answer arriving in place.
//
//     AskScreen { agentPanel: Qt.resolvedUrl("AgentPanel.qml") }
Item {
    id: root

    // The agent's panel, shown in agent mode; none leaves that area empty.
    property url agentPanel

    property bool historyOpen: false
    property bool scopePickerOpen: false
    property string draft: ""
    readonly property bool composerFocused: composer.field.activeFocus
    readonly property real inset: Chrome.toolbarLeadingInset
    // The window's width class, "XS" to "XL".
    readonly property string sizeClass: WindowLayout.context.sizeClassLabel
    readonly property AskScreenModel screenModel: screenModel
    readonly property alias composer: composer
    readonly property alias conversation: conversation
    readonly property alias toolbar: toolbar
    readonly property alias history: history
    readonly property int turnCount: turns.count
    // The turn count last scrolled for; the first showing does not scroll.
    property int shownCount: 0
    property bool following: false
    // How often the conversation followed its newest turn.
    property int scrolls: 0

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Ask")

    AskScreenModel {
        id: screenModel
        bridge: AppBridge
        sizeClassLabel: root.sizeClass
        historyOpen: root.historyOpen
        onScopePickerRequested: root.scopePickerOpen = !root.scopePickerOpen
    }
    Component.onCompleted: {
        root.shownCount = turns.count;
        root.following = true;
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        AskHistoryColumn {
            id: history
            visible: screenModel.showsHistory
            screen: screenModel
            inset: root.inset
            Layout.fillHeight: true
        }
        ColumnLayout {
            id: main
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ScreenToolbar {
                id: toolbar
                Layout.fillWidth: true
                leading: 12
                trailing: 12
                spacing: Metrics.space.snug
                showsDivider: true
                // The history column takes the window controls' room instead.
                Chrome.toolbarLeadingInset: screenModel.showsHistory ? 0 : root.inset

                ToolbarTextButton {
                    visible: !screenModel.showsHistory
                    title: qsTr("History")
                    iconName: "history"
                    iconColor: Tok.t1
                    fontSize: Type.size(Type.Control)
                    Layout.alignment: Qt.AlignVCenter
                    onActivated: root.historyOpen = !root.historyOpen
                }
                ToolbarTitle {
                    visible: !screenModel.showsHistory
                    title: qsTr("Ask")
                    // The scope title gives way first.
                    Layout.minimumWidth: implicitWidth
                }
                Item {
                    Layout.fillWidth: true
                }
                AIStatusButton {
                    presenter: screenModel.access
                    visible: screenModel.showsAIStatus
                    targetKind: screenModel.aiTargetKind
                    targetID: screenModel.aiTargetID
                    identifier: AccessibilityID.meetingAIAccess
                    Layout.alignment: Qt.AlignVCenter
                }
                AskModeSwitch {
                    visible: screenModel.showsModeSwitch
                    mode: screenModel.mode
                    Layout.alignment: Qt.AlignVCenter
                    onChosen: mode => screenModel.chooseMode(mode)
                }
                Text {
                    id: scopeTitle
                    text: screenModel.toolbarTitle
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Styled.textStyle: Type.Secondary
                    color: Tok.t2
                    // A row item that does not fill keeps its preferred
                    // width whatever the room; filling up to its own width,
                    // it elides when the row runs short.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: implicitWidth
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.alignment: Qt.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item {
                id: content
                Layout.fillWidth: true
                Layout.fillHeight: true
                // The conversation's and the demonstration's column.
                readonly property real columnWidth: Math.max(0, Math.min(Metrics.dim.readingWidth, width) - 56)

                Loader {
                    id: agentLoader
                    anchors.fill: parent
                    active: screenModel.content === "agent"
                    // By file, so that the panel is made with its presenter.
                    Component.onCompleted: agentLoader.setSource(root.agentPanel, {
                        presenter: screenModel.agent
                    })
                }
                Flickable {
                    id: empty
                    anchors.fill: parent
                    visible: screenModel.content === "empty"
                    clip: true
                    contentWidth: width
                    contentHeight: Math.max(height, emptyColumn.implicitHeight + 60)
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollIndicator.vertical: ScrollIndicator {}

                    Column {
                        id: emptyColumn
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(30, (empty.height - implicitHeight) / 2)
                        width: Math.max(0, empty.width - 60)
                        spacing: 18

                        IconTile {
                            anchors.horizontalCenter: parent.horizontalCenter
                            icon: "auto_awesome"
                            Accessible.ignored: true
                        }
                        Column {
                            width: emptyColumn.width
                            spacing: Metrics.space.xs

                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: screenModel.emptyTitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: ComponentRules.font(false, 20, Font.Bold)
                                color: Tok.t1
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: screenModel.emptySubtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                Styled.textStyle: Type.Body
                                color: Tok.t2
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Grid {
                            id: suggestionGrid
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: cards.count > 0
                            columns: screenModel.suggestionColumns
                            columnSpacing: Metrics.space.group
                            rowSpacing: Metrics.space.group

                            Repeater {
                                id: cards
                                model: screenModel.suggestions

                                T.AbstractButton {
                                    id: card
                                    required property askSuggestionFace modelData
                                    required property int index

                                    width: 280
                                    // Cards of a row share its height.
                                    height: Math.max(implicitHeight, card.rowMate ? card.rowMate.implicitHeight : 0)
                                    readonly property Item rowMate: {
                                        const mate = screenModel.suggestionColumns === 2
                                            ? (card.index % 2 === 0 ? card.index + 1 : card.index - 1) : -1;
                                        return mate >= 0 && mate < cards.count ? cards.itemAt(mate) : null;
                                    }
                                    implicitHeight: cardColumn.implicitHeight + cardColumn.y * 2
                                    hoverEnabled: true
                                    focusPolicy: Qt.TabFocus
                                    onClicked: screenModel.suggest(card.index)
                                    Keys.onReturnPressed: screenModel.suggest(card.index)
                                    Accessible.role: Accessible.Button
                                    Accessible.name: card.modelData.question
                                    Accessible.description: card.modelData.scope
                                    // Qt 6.4 runs no press action of a button: it takes a click's path.
                                    Accessible.onPressAction: if (card.enabled) card.clicked()

                                    background: Card {
                                        radius: Metrics.radius.popover
                                        fill: Tok.surface
                                        border: card.hovered ? Tok.borderStrong : Tok.border

                                        FocusRing {
                                            anchors.fill: parent
                                            radius: Metrics.radius.popover
                                            visible: card.visualFocus
                                        }
                                    }
                                    Column {
                                        id: cardColumn
                                        x: 12
                                        y: 10
                                        width: card.width - x * 2
                                        spacing: Metrics.space.xs

                                        Text {
                                            width: parent.width
                                            text: card.modelData.question
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            Styled.textStyle: Type.Body
                                            color: Tok.t1
                                        }
                                        Text {
                                            width: parent.width
                                            text: card.modelData.scope
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            Styled.textStyle: Type.Footnote
                                            color: Tok.t3
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                AskDemoAnswer {
                    anchors.fill: parent
                    visible: screenModel.content === "demonstration"
                    screen: screenModel
                    columnWidth: content.columnWidth
                }
                Flickable {
                    id: conversation
                    anchors.fill: parent
                    visible: screenModel.content === "conversation"
                    clip: true
                    contentWidth: width
                    contentHeight: turnColumn.implicitHeight + 44
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollIndicator.vertical: ScrollIndicator {}

                    // The newest turn's bottom edge, in view.
                    function showEnd() {
                        root.scrolls += 1;
                        turnColumn.forceLayout();
                        const end = Math.max(0, conversation.contentHeight - conversation.height);
                        if (Environment.staticMotion || Environment.reduceMotion) {
                            conversation.contentY = end;
                            return;
                        }
                        scroll.glide(conversation.contentY, end);
                    }

                    ScrollGlide {
                        id: scroll
                        flickable: conversation
                        duration: 250
                        easing.type: Easing.InOutQuad
                    }
                    Column {
                        id: turnColumn
                        x: 28
                        y: 22
                        width: content.columnWidth
                        spacing: Metrics.space.l

                        Repeater {
                            id: turns
                            model: screenModel.turns
                            onCountChanged: if (root.following) settled.restart()

                            AskTurnView {
                                id: turnView
                                width: turnColumn.width
                                presenter: screenModel.turnPresenters.presenter(turnView.turnID)
                                inspectorVisible: false
                            }
                        }
                    }
                    // Once the model's change is over: a retry adds its
                    // turn before it drops the old one.
                    Timer {
                        id: settled
                        interval: 0
                        onTriggered: {
                            if (turns.count === root.shownCount)
                                return;
                            root.shownCount = turns.count;
                            if (turns.count > 0)
                                conversation.showEnd();
                        }
                    }
                }
            }
            AskComposer {
                id: composer
                visible: screenModel.content !== "agent"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                screen: screenModel
                draft: root.draft
                scopePickerOpen: root.scopePickerOpen
                onDraftEdited: text => root.draft = text
                onScopePickerChangeRequested: open => root.scopePickerOpen = open
            }
        }
        Item {
            visible: screenModel.showsSources
            Layout.fillHeight: true
            Layout.preferredWidth: sources.implicitWidth

            AskSourcesPanel {
                id: sources
                anchors.fill: parent
                presenter: screenModel.sources
                citations: screenModel.lastCites
            }
            PanelDivider {
                panel: AppEnums.Panel.AskSources
                edge: Qt.LeftEdge
                x: 0
            }
        }
    }
}
