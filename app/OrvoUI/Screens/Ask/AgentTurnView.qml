pragma ComponentBehavior: Bound

import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One turn of the agent conversation: the goal's bubble, the steps as a
// timeline ("agent.step." and the position) with the working line while
// the turn runs and has no answer, then the answer (inline Markdown,
// selectable, links never followed; the chips of the citations that
// resolve; Copy of the Markdown source) or, without one, the failure. The
// last step closes the timeline only once the run is over. Delegate of the
// panel's turns; `panel` takes the actions.
Column {
    id: root

    required property string turnID
    required property string goal
    required property list<agentStepFace> steps
    required property bool answered
    required property string markdown
    required property list<citation> cites
    required property string failure
    required property bool running
    required property AgentPanelModel panel
    readonly property bool working: root.running && !root.answered

    spacing: Metrics.space.block
    Accessible.role: Accessible.Grouping
    Accessible.name: root.goal

    UserBubble {
        width: root.width
        text: root.goal
    }
    Column {
        id: timeline
        visible: root.steps.length > 0 || root.running
        width: root.width
        leftPadding: 34

        Repeater {
            model: root.steps

            StepRow {
                required property agentStepFace modelData
                required property int index
                objectName: AccessibilityID.agentStep(index)
                width: timeline.width - timeline.leftPadding
                icon: modelData.icon
                tone: modelData.tone
                text: modelData.text
                italic: modelData.italic
                isLast: index === root.steps.length - 1 && !root.running

                // The step that just came in eases into the timeline.
                Component.onCompleted: {
                    if (index === root.steps.length - 1 && root.running && !Environment.staticMotion
                            && !Environment.reduceMotion)
                        arrival.start();
                }

                NumberAnimation on opacity {
                    id: arrival
                    running: false
                    from: 0
                    to: 1
                    duration: Metrics.motion.slowDuration
                    easing.type: Easing.OutQuad
                }
            }
        }
        Row {
            visible: root.working
            leftPadding: Metrics.space.xxs
            topPadding: root.steps.length > 0 ? Metrics.space.snug : 0
            spacing: Metrics.space.s

            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                color: Tok.t2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Working…")
                textFormat: Text.PlainText
                font: ComponentRules.font(false, Type.font(Type.Control, 1).pixelSize, Font.DemiBold)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    AIMessage {
        id: answer
        objectName: AccessibilityID.agentAnswer
        visible: root.answered
        width: root.width
        opacity: 1

        onVisibleChanged: {
            if (visible && !Environment.staticMotion && !Environment.reduceMotion)
                entrance.restart();
        }

        ParallelAnimation {
            id: entrance
            NumberAnimation { target: answer; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutQuad }
            NumberAnimation { target: shift; property: "y"; from: 12; to: 0; duration: 250; easing.type: Easing.OutQuad }
        }
        transform: Translate { id: shift }

        InlineMarkdownText {
            objectName: AccessibilityID.answerText
            width: answer.column.width
            markdown: root.markdown
            font: answer.font
        }
        FlowRow {
            visible: root.cites.length > 0
            width: answer.column.width
            spacing: Metrics.space.snug

            Repeater {
                model: root.cites

                CitationChip {
                    required property citation modelData
                    required property int index
                    objectName: AccessibilityID.agentCite(modelData.lineID)
                    time: modelData.time
                    prefix: modelData.label.length > 0 ? modelData.label : null
                    size: 10.5
                    showsPlay: true
                    onAction: root.panel.openCitation(root.turnID, index)
                }
            }
        }
        Row {
            spacing: Metrics.space.xxs

            IconButton {
                objectName: AccessibilityID.answerCopy
                iconName: "content_copy"
                size: 15
                color: Tok.t2
                help: qsTr("Copy")
                frame: 26
                onActivated: root.panel.copyAnswer(root.turnID)
            }
        }
    }
    AIMessage {
        objectName: AccessibilityID.agentFailure
        visible: !root.answered && root.failure.length > 0
        width: root.width

        StatusLabel {
            icon: "error"
            text: root.failure
            tint: Tok.danger
            size: 12.5
            weight: Font.DemiBold
        }
    }
}
