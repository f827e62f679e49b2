pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The Ask screen's question card: the chips that say what the next
// question covers (the scope button among them opens the scope picker under
// itself), then the one-line field, the context figure and Send. Return and
// Send hand the trimmed draft to `screen.send`; the draft empties only when
// the model took it. The draft, the picker's flag and the field's focus are
// the owner's, so they start afresh with the screen.
//
//     AskComposer { screen: screenModel; draft: root.draft; onDraftEdited: t => root.draft = t }
Item {
    id: root

    required property AskScreenModel screen
    property string draft: ""
    property bool scopePickerOpen: false
    signal draftEdited(string text)
    signal scopePickerChangeRequested(bool open)

    readonly property alias card: card
    readonly property alias field: field
    readonly property alias sendButton: sendButton
    readonly property alias chipRow: chipRow

    function send() {
        const question = root.draft.trim();
        if (question.length === 0)
            return;
        if (root.screen.send(question))
            root.draftEdited("");
    }

    implicitHeight: card.y + card.height + Metrics.space.l

    Rectangle {
        id: card
        x: root.screen.composerPadding
        y: 10
        width: Math.min(Metrics.dim.readingWidth,
                        Math.max(0, root.width - 2 * root.screen.composerPadding))
        height: column.implicitHeight + Metrics.space.s * 2
        radius: Metrics.radius.card
        color: Tok.surface
        border.color: Tok.controlEdge
        border.width: Metrics.dim.hairline

        Column {
            id: column
            x: 10
            y: Metrics.space.s
            width: card.width - x * 2
            spacing: Metrics.space.s

            FlowRow {
                id: chipRow
                width: column.width
                visible: root.screen.chips.length > 0
                spacing: Metrics.space.snug
                lineSpacing: Metrics.space.snug

                // The chip that acts comes first: the scope button opens the
                // picker under itself; the demo library's workspace button
                // leaves the workspace instead.
                T.AbstractButton {
                    id: scopeButton
                    readonly property bool leaves: root.screen.actionChip === "leaveWorkspace"
                    readonly property bool open: !scopeButton.leaves && root.scopePickerOpen
                    readonly property alias popup: popup

                    function follow() {
                        if (scopeButton.open && !popup.visible)
                            popup.open();
                        else if (!scopeButton.open && popup.visible)
                            popup.close();
                    }

                    objectName: AccessibilityID.askScope
                    visible: root.screen.actionChip !== ""
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    // It keeps its ideal size: the chip never wraps.
                    implicitWidth: chip.implicitWidth
                    implicitHeight: chip.implicitHeight
                    padding: 0
                    onClicked: {
                        if (scopeButton.leaves)
                            root.screen.pressChip(0);
                        else
                            root.scopePickerChangeRequested(!root.scopePickerOpen);
                    }
                    Keys.onReturnPressed: scopeButton.clicked()
                    onOpenChanged: scopeButton.follow()
                    Component.onCompleted: scopeButton.follow()
                    Accessible.role: scopeButton.leaves ? Accessible.Button : Accessible.ButtonMenu
                    Accessible.name: qsTr("Ask about")
                    Accessible.description: root.screen.scopeValue
                    // Qt 6.4 runs no press action of a button: it takes a click's path.
                    Accessible.onPressAction: if (scopeButton.enabled) scopeButton.clicked()
                    ToolTip.visible: scopeButton.hovered && !popup.visible
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: scopeButton.leaves ? qsTr("Ask about one meeting instead")
                                                     : qsTr("Ask about one meeting, one workspace or all meetings")

                    AskScopeChip {
                        id: chip
                        text: root.screen.actionChipText
                        icon: root.screen.actionChipIcon
                        tone: root.screen.actionChipTone

                        FocusRing {
                            anchors.fill: parent
                            radius: height / 2
                            visible: scopeButton.visualFocus
                        }
                    }

                    // Under the button, its arrow on the top edge; above it,
                    // arrow down, when the window has no room below (the
                    // composer sits at the window's bottom).
                    Popup {
                        id: popup

                        property bool above: false
                        property real arrowX: width / 2

                        function place() {
                            const bottom = scopeButton.mapToItem(null, 0, scopeButton.height).y;
                            const window = scopeButton.Window.window;
                            popup.above = window !== null
                                && bottom + 8 + popup.implicitHeight + 8 > window.height;
                            popup.arrowX = scopeButton.mapToItem(popup.background, scopeButton.width / 2, 0).x;
                        }

                        x: (scopeButton.width - width) / 2
                        y: popup.above ? -height - 8 : scopeButton.height + 8
                        width: 352
                        margins: Metrics.space.s
                        padding: Metrics.space.snug
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                        onAboutToShow: popup.place()
                        onOpened: popup.place()
                        onXChanged: popup.arrowX = scopeButton.mapToItem(popup.background, scopeButton.width / 2, 0).x
                        onClosed: if (root.scopePickerOpen) root.scopePickerChangeRequested(false)

                        AskScopePicker {
                            choices: root.screen.scopeChoices
                            width: popup.availableWidth
                            isPresented: root.scopePickerOpen
                            onPresentedChangeRequested: presented => root.scopePickerChangeRequested(presented)
                        }

                        background: Item {
                            PopShadow {
                                anchors.fill: parent
                                radius: Metrics.radius.popover

                                ContinuousRect {
                                    anchors.fill: parent
                                    radius: Metrics.radius.popover
                                    color: Tok.pop
                                }
                            }
                            Shape {
                                x: Math.max(16, Math.min(parent.width - 16, popup.arrowX)) - 8
                                y: popup.above ? parent.height - 1 : -7
                                width: 16
                                height: 8
                                Accessible.ignored: true

                                ShapePath {
                                    strokeWidth: -1
                                    fillColor: Tok.pop
                                    startX: 0
                                    startY: popup.above ? 0 : 8
                                    PathLine { x: 8; y: popup.above ? 8 : 0 }
                                    PathLine { x: 16; y: popup.above ? 0 : 8 }
                                    PathLine { x: 0; y: popup.above ? 0 : 8 }
                                }
                            }
                        }
                    }
                }
                Repeater {
                    id: chipRepeater
                    model: root.screen.plainChips

                    AskScopeChip {
                        required property askChipFace modelData
                        text: modelData.text
                        icon: modelData.icon
                        tone: modelData.tone
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.text
                    }
                }
            }
            Row {
                id: inputRow
                width: column.width
                spacing: Metrics.space.s

                TextField {
                    id: field
                    objectName: AccessibilityID.askField
                    anchors.verticalCenter: parent.verticalCenter
                    width: inputRow.width - figure.width - sendButton.width - inputRow.spacing * 2
                    text: root.draft
                    onTextEdited: root.draftEdited(field.text)
                    enabled: root.screen.fieldEnabled
                    padding: 0
                    leftPadding: 0
                    rightPadding: 0
                    topPadding: Metrics.space.xs
                    bottomPadding: Metrics.space.xs
                    background: null
                    // Shown only for an empty draft: spaces hide it.
                    placeholderText: root.screen.placeholder
                    placeholderTextColor: Tok.t3
                    font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
                    color: Tok.t1
                    selectionColor: Tok.accentSoft
                    selectedTextColor: Tok.t1
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Ask a question")
                    Keys.onReturnPressed: root.send()
                    Keys.onEnterPressed: root.send()
                }
                Text {
                    id: figure
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.screen.figure
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font: ComponentRules.font(true, 10.5, Font.Medium)
                    color: Tok.t3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SendButton {
                    id: sendButton
                    objectName: AccessibilityID.askSend
                    anchors.verticalCenter: parent.verticalCenter
                    // Off, and drawn so, while the field is: with no meeting
                    // to ask about there is nothing to send. An empty draft
                    // leaves it on; Send then does nothing.
                    enabled: root.screen.fieldEnabled
                    opacity: sendButton.enabled ? 1 : 0.45
                    onActivated: root.send()
                }
            }
        }
    }
}
