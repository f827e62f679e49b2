pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// One catch-up question in the answer overlay: the question, its state
// (generating, failed with the fix, or the answer revealed word by word),
// and once the answer shows whole, where it comes from and Copy. Everything
// is read from and sent to the presenter; model text is plain text.
PopShadow {
    id: root

    required property CatchUpPresenter presenter
    readonly property string cardState: presenter.state
    readonly property bool answered: cardState === "answered"

    objectName: AccessibilityID.answerTurn(presenter.turnID)
    radius: Metrics.radius.card
    implicitHeight: body.implicitHeight + body.anchors.topMargin + body.anchors.bottomMargin
    Accessible.role: Accessible.Grouping
    Accessible.name: presenter.question

    ContinuousRect {
        width: root.width
        height: root.height
        radius: Metrics.radius.card
        color: Tok.pop

        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.leftMargin: Metrics.space.l
            anchors.rightMargin: Metrics.space.l
            anchors.topMargin: Metrics.space.block
            anchors.bottomMargin: Metrics.space.block
            spacing: Metrics.space.group

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.s

                IconView {
                    icon: "auto_awesome"
                    size: 16
                    color: Tok.accentText
                }
                Text {
                    objectName: AccessibilityID.answerQuestion
                    Layout.fillWidth: true
                    text: root.presenter.question
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Styled.textStyle: Type.BodyStrong
                    color: Tok.t1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                StatusLabel {
                    objectName: AccessibilityID.answerStatus
                    visible: !root.answered
                    icon: root.cardState === "failed" ? "error" : "progress_activity"
                    text: root.cardState === "failed" ? qsTr("Failed") : qsTr("Generating")
                    tint: root.cardState === "failed" ? Tok.danger : Tok.accentText
                    size: 11.5
                }
                Text {
                    visible: root.answered && !root.presenter.complete
                    text: root.presenter.thinkingText
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Footnote
                    color: Tok.t3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                IconButton {
                    objectName: AccessibilityID.answerClose
                    iconName: "close"
                    size: 16
                    color: Tok.t2
                    help: qsTr("Close  Esc")
                    frame: 22
                    onActivated: root.presenter.dismiss()
                }
            }

            RowLayout {
                visible: root.cardState === "asking"
                Layout.fillWidth: true
                Layout.minimumHeight: 44
                spacing: Metrics.space.s

                Spinner {
                    size: 16
                    turning: !Environment.staticMotion
                }
                Text {
                    objectName: AccessibilityID.answerThinking
                    Layout.fillWidth: true
                    text: root.presenter.thinkingText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Styled.textStyle: Type.Control
                    color: Tok.t2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            AIErrorMessage {
                visible: root.cardState === "failed"
                Layout.fillWidth: true
                errorCase: root.presenter.errorCase
                message: root.presenter.errorMessage
                accessAllowed: root.presenter.accessAllowed
                signingIn: root.presenter.signingIn
                onRetryRequested: root.presenter.retry()
                onSignInRequested: root.presenter.signIn()
                onReviewAccessRequested: root.presenter.reviewAccess()
            }

            Item {
                visible: root.answered
                Layout.fillWidth: true
                Layout.minimumHeight: 44
                implicitHeight: answerText.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: root.presenter.answerText

                Text {
                    id: answerText
                    objectName: AccessibilityID.answerText
                    width: parent.width - (caret.visible ? caret.width + 3 : 0)
                    text: root.presenter.visibleText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ComponentRules.font(false, 13.5, Font.Normal)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: fontInfo.pixelSize * 1.2 + 3
                    color: root.presenter.notInTranscript ? Tok.t2 : Tok.t1
                    Accessible.ignored: true
                    // Where the last line ends, for the caret after it.
                    property real lastLineEnd: 0
                    property real lastLineBottom: 0
                    onLineLaidOut: line => {
                        if (line.isLast) {
                            answerText.lastLineEnd = line.x + line.implicitWidth;
                            answerText.lastLineBottom = line.y + line.height;
                        }
                    }
                }
                ContinuousRect {
                    id: caret
                    visible: !root.presenter.complete
                    x: answerText.text.length > 0 ? Math.min(answerText.lastLineEnd + 3,
                                                             parent.width - width)
                                                  : 0
                    y: answerText.text.length > 0
                       ? Math.max(answerText.lastLineBottom - height - 3, 0) : 0
                    width: 7
                    height: 14
                    radius: 1
                    color: Tok.accent
                }
            }

            RowLayout {
                objectName: AccessibilityID.answerFooter
                visible: root.answered && root.presenter.complete
                Layout.fillWidth: true
                spacing: Metrics.space.snug

                Text {
                    visible: root.presenter.sourceNote === "sources"
                    text: qsTr("Sources")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Footnote
                    color: Tok.t3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Repeater {
                    model: root.presenter.sourceNote === "sources" ? root.presenter.cites : []

                    CitationChip {
                        required property citation modelData
                        objectName: AccessibilityID.answerCite(modelData.lineID)
                        time: modelData.time
                        size: 10.5
                        showsPlay: true
                        onAction: root.presenter.openCitation(modelData.lineID)
                    }
                }
                Text {
                    visible: root.presenter.sourceNote === "notInTranscript"
                    text: qsTr("Not in the transcript")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Footnote
                    color: Tok.t3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: AccessibilityID.answerFromNotes
                    visible: root.presenter.sourceNote === "fromNotes"
                    text: qsTr("From your notes")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Footnote
                    color: Tok.localText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    Layout.fillWidth: true
                }
                SmallButton {
                    id: copyButton
                    objectName: AccessibilityID.answerCopy
                    text: qsTr("Copy")
                    paddingX: Metrics.space.s
                    contentItem: CompactLabelStyle {
                        icon: "content_copy"
                        title: copyButton.text
                        font: ComponentRules.font(false, copyButton.labelSize, copyButton.fontWeight)
                        color: copyButton.look.text
                        Accessible.ignored: true
                    }
                    onActivated: root.presenter.copyAnswer()
                }
            }

            // The suggested note of the live turn, once its answer is all in.
            Item {
                objectName: AccessibilityID.answerSuggestion
                visible: root.answered && root.presenter.complete
                Layout.fillWidth: true
                implicitHeight: suggestions.implicitHeight

                Column {
                    id: suggestions
                    width: parent.width

                    Repeater {
                        model: root.presenter.liveTurn
                        delegate: SuggestionCard {
                            id: suggestionCard
                            width: suggestions.width
                            onConfirmRequested: text => root.presenter.confirmSuggestion(
                                                    suggestionCard.turnID, text)
                            onDismissRequested: root.presenter.dismissSuggestion(
                                                    suggestionCard.turnID)
                        }
                    }
                }
            }
        }
    }
}
