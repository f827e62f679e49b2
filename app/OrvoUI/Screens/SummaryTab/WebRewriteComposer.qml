import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// How the AI should change a meeting's web-page summary: the whole page of
// its layout, or one part the user selected. It holds the instruction with
// a counter, a note, Cancel and the send button; the owner wires `send`
// (handed the instruction exactly as typed) and `cancel`. Return sends
// when sending is possible, Shift+Return breaks the line, Escape cancels.
//
//     WebRewriteComposer { part: true; preview: selection.text; layout: page.layout
//         busy: page.rewriting; aiAllowed: page.aiAllowed
//         onSend: (instruction) => page.rewrite(instruction); onCancel: page.composerOpen = false }
FocusScope {
    id: root

    // The selected part; false for the whole page.
    property bool part: false
    property string preview: ""
    // An AppEnums.WebSummaryLayout.
    property int layout: AppEnums.WebSummaryLayout.Brief
    property bool busy: false
    property bool aiAllowed: true
    signal cancel()
    signal send(string instruction)

    readonly property alias field: field
    readonly property bool valid: SummaryComposerRules.rewriteValid(field.text)
    readonly property bool canSend: root.valid && root.aiAllowed && !root.busy
    readonly property string title: SummaryComposerRules.rewriteTitle(root.part, root.layout)

    function submit() {
        if (root.canSend)
            root.send(field.text);
    }

    objectName: AccessibilityID.summaryWebRewrite
    implicitWidth: 460
    implicitHeight: card.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title
    Component.onCompleted: field.forceActiveFocus()
    Keys.onEscapePressed: root.cancel()

    SummaryComposerCard {
        id: card
        anchors.fill: parent
        title: root.title
        busy: root.busy
        fieldFocused: field.activeFocus
        closeName: AccessibilityID.summaryWebRewriteClose
        closeHelp: qsTr("Close")
        onCloseRequested: root.cancel()

        // The selected part, quoted.
        Item {
            visible: root.part && root.preview.length > 0
            width: card.innerWidth
            height: visible ? quote.implicitHeight + quote.y * 2 : 0

            ContinuousRect {
                anchors.fill: parent
                radius: Metrics.radius.frame
                color: Tok.fill
            }
            ContinuousRect {
                width: 3
                height: parent.height
                radius: 2
                color: Tok.accent
            }
            Text {
                id: quote
                objectName: AccessibilityID.summaryWebRewritePart
                x: Metrics.space.group
                y: 7
                width: parent.width - x * 2
                text: root.preview
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
        }

        ContinuousRect {
            id: fieldFrame
            width: card.innerWidth
            height: Math.min(field.implicitHeight, lineHeight * 5 + field.topPadding + field.bottomPadding)
            radius: Metrics.radius.popover
            color: Tok.win
            readonly property real lineHeight: Math.ceil(field.font.pixelSize * 1.3)

            Flickable {
                anchors.fill: parent
                clip: true
                contentHeight: field.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: field
                    objectName: AccessibilityID.summaryWebRewriteInstruction
                    placeholderText: root.part
                        ? qsTr("What should change in this part? For example: shorter, make it a table, say it for the client")
                        : qsTr("Tell it what to change. For example: lead with risks, shorter, add a chart of the votes")
                    placeholderTextColor: Tok.t3
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    leftPadding: Metrics.space.m
                    rightPadding: Metrics.space.m
                    topPadding: 9
                    bottomPadding: 9
                    color: Tok.t1
                    font: Type.font(Type.Body, 1)
                    background: null
                    // Tab leaves the field, as in every other control.
                    Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Accessible.name: qsTr("Instruction")
                    Keys.onReturnPressed: event => {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false;
                            return;
                        }
                        root.submit();
                    }
                    Keys.onEnterPressed: root.submit()
                    Keys.onEscapePressed: root.cancel()
                }
            }
        }

        Item {
            width: card.innerWidth
            height: Metrics.dim.compactControl

            Text {
                visible: root.aiAllowed
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: root.part ? qsTr("Only this part changes; the rest of the page stays")
                                : qsTr("Writes a new page from this meeting’s transcript")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t3
                Styled.textStyle: Type.Footnote
            }
            StatusLabel {
                visible: !root.aiAllowed
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                icon: "lock"
                text: qsTr("AI is off for this meeting")
                tint: Tok.localText
                size: 11.5
                weight: Font.Normal
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.s

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: SummaryComposerRules.rewriteCounter(field.text)
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Meta
                }
                CompactButton {
                    text: qsTr("Cancel")
                    onActivated: root.cancel()
                }
                CompactPrimaryButton {
                    objectName: AccessibilityID.summaryWebRewriteSend
                    text: root.part ? qsTr("Change") : qsTr("Rewrite")
                    enabled: root.canSend
                    onActivated: root.submit()
                }
            }
        }
    }
}
