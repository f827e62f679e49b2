pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// A meeting's Chat tab: its conversation with the model, oldest question
// first, and the composer under it. Before the first question a hint says
// what asking does (or that AI is off, with the way to turn it on); the
// demo library shows a fixed exchange instead. The turns live in the
// model, so they outlast the tab. The list follows the newest turn whenever
// the number of turns changes, never for an answer arriving in place.
Item {
    id: root

    // The screen's model, which owns this tab's presenter.
    required property MeetingDetailModel detail
    property string meetingID
    property bool inspectorVisible: false
    readonly property DetailChatTabModel chat: root.detail.chat
    readonly property alias list: list
    readonly property alias composer: composer
    readonly property int turnCount: turns.count
    readonly property real columnWidth: Math.min(720, root.width) - 56
    // Set once the first turns are in: the first showing does not scroll.
    property bool following: false
    // The number of turns last scrolled for. Regenerate adds the new turn
    // before it drops the old one, so the count is compared once the
    // model's change is over.
    property int shownCount: 0

    // The chat list follows the meeting on screen; the turns it
    // holds at the first showing do not scroll.
    Component.onCompleted: {
        root.chat.showChat(root.meetingID);
        root.shownCount = turns.count;
        root.following = true;
    }
    onMeetingIDChanged: if (root.following) root.chat.showChat(root.meetingID)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: conversation.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            readonly property int count: turns.count

            // From a scroll to the end until the next frame is made: the
            // turns' own columns are laid out for that frame, and a turn
            // whose answer came in since grows then, after the scroll.
            property bool keepingEnd: false
            onContentHeightChanged: if (keepingEnd) showEnd()
            onMovementStarted: keepingEnd = false

            function showEnd() {
                list.contentY = Math.max(0, list.contentHeight - list.height);
            }

            Connections {
                target: list.keepingEnd ? list.Window.window : null
                function onAfterSynchronizing() {
                    list.keepingEnd = false;
                }
            }

            Column {
                id: conversation
                x: 28
                y: 20
                width: root.columnWidth
                spacing: Metrics.space.l

                // Only before the first question.
                Item {
                    width: conversation.width
                    visible: turns.count === 0
                    implicitHeight: sample.visible ? sample.implicitHeight : hint.implicitHeight

                    Column {
                        id: sample
                        width: parent.width
                        visible: root.chat.sampleMode && root.chat.aiAllowed
                        spacing: Metrics.space.l

                        UserBubble {
                            width: sample.width
                            text: qsTr("What exactly did we agree for Phase 1, and what’s still open?")
                        }
                        AIMessage {
                            id: sampleMessage
                            width: sample.width

                            Text {
                                width: sampleMessage.column.width
                                // A fixed text with two bold phrases, never data.
                                text: qsTr("Phase 1 covers <b>in-app document upload</b> with a <b>manual review</b> queue. e-KYC is out of scope until Phase 2 because the vendor API needs about two sprints.")
                                textFormat: Text.StyledText
                                wrapMode: Text.Wrap
                                font: sampleMessage.font
                                lineHeightMode: Text.FixedHeight
                                lineHeight: sampleMessage.lineHeight
                                color: Tok.t1
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTr("Phase 1 covers in-app document upload with a manual review queue. e-KYC is out of scope until Phase 2 because the vendor API needs about two sprints.")
                            }
                            Text {
                                width: sampleMessage.column.width
                                text: qsTr("The maximum file size (Thanh suggested 10 MB) and the accepted formats are still open. PNG was added late in the discussion, so the requirements document may need updating.")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: sampleMessage.font
                                lineHeightMode: Text.FixedHeight
                                lineHeight: sampleMessage.lineHeight
                                color: Tok.t1
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            FlowRow {
                                width: sampleMessage.column.width
                                spacing: Metrics.space.snug

                                Repeater {
                                    model: root.chat.sampleCites

                                    CitationChip {
                                        required property citation modelData
                                        required property int index
                                        objectName: AccessibilityID.answerCite(modelData.lineID)
                                        time: modelData.time
                                        size: 10.5
                                        showsPlay: true
                                        onAction: root.chat.openSampleCitation(index, root.inspectorVisible)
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
                                    onActivated: root.chat.copySample()
                                }
                            }
                        }
                    }
                    Column {
                        id: hint
                        width: parent.width
                        visible: !sample.visible
                        spacing: Metrics.space.s
                        topPadding: 40
                        bottomPadding: 40

                        IconView {
                            anchors.horizontalCenter: parent.horizontalCenter
                            icon: root.chat.aiAllowed ? "auto_awesome" : "lock"
                            size: 22
                            color: root.chat.aiAllowed ? Tok.accentText : Tok.localText
                        }
                        Text {
                            width: hint.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.chat.aiAllowed ? qsTr("Ask about this meeting") : qsTr("AI is off for this meeting")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: ComponentRules.font(false, 14, Font.Bold)
                            color: Tok.t1
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            width: hint.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.chat.aiAllowed
                                  ? qsTr("Answers cite the exact lines. Only transcript text is sent, never audio.")
                                  : qsTr("Write a question, then review AI access before anything is sent. Your draft stays here if you cancel.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            Styled.textStyle: Type.Control
                            color: Tok.t2
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        CompactButton {
                            objectName: AccessibilityID.aiReviewAccess
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !root.chat.aiAllowed
                            text: qsTr("Review AI access")
                            onActivated: root.chat.reviewAccess()
                        }
                    }
                }
                Repeater {
                    id: turns
                    model: root.chat.turns
                    onCountChanged: if (root.following) settled.restart()

                    AskTurnView {
                        id: turnView
                        width: conversation.width
                        presenter: root.chat.turnPresenters.presenter(turnView.turnID)
                        inspectorVisible: root.inspectorVisible
                    }
                }
            }
            ScrollIndicator.vertical: ScrollIndicator {}

            Timer {
                id: settled
                interval: 0
                onTriggered: {
                    if (turns.count === root.shownCount)
                        return;
                    root.shownCount = turns.count;
                    if (turns.count > 0) {
                        // Laid out first, so the end is where the new turn ends.
                        conversation.forceLayout();
                        list.showEnd();
                        list.keepingEnd = true;
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 26

            Composer {
                id: composer
                x: 28
                y: 10
                width: root.columnWidth
                scope: qsTr("This meeting")
                placeholder: qsTr("Ask a follow-up…")
                tokens: root.chat.tokens
                fieldID: AccessibilityID.chatField
                sendID: AccessibilityID.chatSend
                disabled: false
                onSubmitted: question => {
                    if (root.chat.send(question))
                        composer.clear();
                }
            }
        }
    }
}
