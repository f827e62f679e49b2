pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// One question and its answer, as every conversation draws it: the
// question's bubble, then the answer with its citation chips, notes and
// suggested note, Copy and Regenerate; while it is answered, the working
// line with Stop; after a failure, why and its fix. Everything is read from
// and sent to the turn's presenter, which the screen's presenter keeps for
// the turn. `inspectorVisible` goes with every citation click.
//
//     AskTurnView { id: view; presenter: screen.turnPresenters.presenter(view.turnID) }
Column {
    id: root

    required property int turnID
    // The turn's, from the screen that shows it.
    required property AskTurnPresenter presenter
    property bool inspectorVisible: false
    readonly property string turnState: root.presenter.state

    objectName: AccessibilityID.answerTurn(root.turnID)
    spacing: Metrics.space.l
    Accessible.role: Accessible.Grouping
    Accessible.name: root.presenter.question

    UserBubble {
        width: root.width
        text: root.presenter.question
    }
    AIMessage {
        id: message
        width: root.width

        // Answered.
        Text {
            objectName: AccessibilityID.answerText
            visible: root.turnState === "answered"
            width: message.column.width
            text: root.presenter.answerText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: message.font
            lineHeightMode: Text.FixedHeight
            lineHeight: message.lineHeight
            color: root.presenter.notInTranscript ? Tok.t2 : Tok.t1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        FlowRow {
            visible: root.turnState === "answered" && root.presenter.cites.length > 0
            width: message.column.width
            spacing: Metrics.space.snug

            Repeater {
                model: root.turnState === "answered" ? root.presenter.cites : []

                CitationChip {
                    required property citation modelData
                    required property int index
                    objectName: AccessibilityID.answerCite(modelData.lineID)
                    time: modelData.time
                    size: 10.5
                    showsPlay: true
                    onAction: root.presenter.openCitation(index, root.inspectorVisible)
                }
            }
        }
        StatusLabel {
            visible: root.turnState === "answered" && root.presenter.notInTranscript
            icon: "info"
            text: qsTr("Not in the transcript")
            tint: Tok.t3
            size: 11.5
            weight: Font.Normal
        }
        StatusLabel {
            objectName: AccessibilityID.answerFromNotes
            visible: root.turnState === "answered" && root.presenter.fromNotes
            icon: "lightbulb"
            text: qsTr("From your notes")
            tint: Tok.localText
            size: 11.5
            weight: Font.Normal
        }
        SuggestionCard {
            visible: root.turnState === "answered" && shown
            width: Math.min(message.column.width, 560)
            turnID: root.turnID
            suggestion: root.presenter.suggestion
            suggestionState: root.presenter.suggestionState
            onConfirmRequested: text => root.presenter.confirmSuggestion(root.turnID, text)
            onDismissRequested: root.presenter.dismissSuggestion(root.turnID)
        }
        Row {
            visible: root.turnState === "answered"
            spacing: Metrics.space.xxs

            IconButton {
                objectName: AccessibilityID.answerCopy
                iconName: "content_copy"
                size: 15
                color: Tok.t2
                help: qsTr("Copy")
                frame: 26
                onActivated: root.presenter.copyAnswer()
            }
            IconButton {
                iconName: "refresh"
                size: 15
                color: Tok.t2
                help: qsTr("Regenerate")
                frame: 26
                onActivated: root.presenter.retry()
            }
        }

        // Answering.
        Row {
            visible: root.turnState === "answering"
            spacing: Metrics.space.snug

            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 15
                color: Tok.accentText
            }
            Text {
                objectName: AccessibilityID.answerThinking
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Generating…")
                textFormat: Text.PlainText
                font: ComponentRules.font(false, Type.size(Type.Control), Font.DemiBold)
                color: Tok.accentText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            T.AbstractButton {
                id: stopButton
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: Metrics.space.snug
                implicitWidth: leftPadding + contentItem.implicitWidth
                implicitHeight: contentItem.implicitHeight
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                text: qsTr("Stop")
                onClicked: root.presenter.stop()
                Keys.onReturnPressed: root.presenter.stop()
                Keys.onEnterPressed: root.presenter.stop()
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.presenter.stop()
                ToolTip.visible: hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Stop and remove this question")

                contentItem: Text {
                    text: stopButton.text
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Secondary
                    color: Tok.accentText
                    Accessible.ignored: true
                }
                background: FocusRing {
                    radius: 3
                    visible: stopButton.visualFocus
                }
            }
        }

        // Failed.
        StatusLabel {
            objectName: AccessibilityID.answerStatus
            visible: root.turnState === "failed"
            icon: "error"
            text: qsTr("Failed")
            tint: Tok.danger
            size: 11.5
            weight: Font.DemiBold
        }
        AIErrorMessage {
            visible: root.turnState === "failed"
            width: message.column.width
            errorCase: root.presenter.errorCase
            message: root.presenter.errorMessage
            accessAllowed: root.presenter.accessAllowed
            signingIn: root.presenter.signingIn
            compact: false
            onRetryRequested: root.presenter.retry()
            onSignInRequested: root.presenter.signIn()
            onReviewAccessRequested: root.presenter.reviewAccess()
        }
    }
}
