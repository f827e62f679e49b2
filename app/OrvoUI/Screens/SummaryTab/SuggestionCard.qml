import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// A suggested note under an answer: keep it as offered, edit it first, or
// dismiss it. The state lives in the turn the model holds; the card shows
// it and asks the model to change it. Without a suggestion it draws
// nothing. "Save" leaves editing only once the model kept the note, so a
// refused save keeps the draft. The screen hands the requests to its
// presenter.
//
//     SuggestionCard { turnID: turn.turnID; suggestion: turn.suggestion
//                      suggestionState: turn.suggestionState
//                      onConfirmRequested: text => presenter.confirmSuggestion(turnID, text)
//                      onDismissRequested: presenter.dismissSuggestion(turnID) }
Item {
    id: card

    required property int turnID
    // "" for no suggestion.
    required property string suggestion
    // "open", "confirmed", "dismissed", or "" without an answer.
    required property string suggestionState

    property bool editing: false
    property string draft: ""
    property bool saving: false
    readonly property bool shown: suggestion.length > 0 && suggestionState.length > 0
    readonly property bool open: suggestionState === "open"
    readonly property bool confirmed: suggestionState === "confirmed"
    readonly property bool dismissed: suggestionState === "dismissed"
    readonly property real duration: Environment.reduceMotion || Environment.staticMotion ? 0 : 250
    readonly property alias field: field
    // The note kept: as offered for an undefined `text`, else as edited.
    // The model answers at once.
    signal confirmRequested(var text)
    signal dismissRequested()

    function confirm() {
        card.confirmRequested(undefined);
    }
    function startEditing() {
        card.draft = card.suggestion;
        card.editing = true;
        field.forceActiveFocus();
    }
    function save() {
        if (!SummaryComposerRules.savable(card.draft))
            return;
        card.saving = true;
        card.confirmRequested(card.draft);
        // The model answers at once; a refusal leaves the turn open and
        // the draft where it was, under the model's toast.
        card.saving = false;
        if (card.confirmed)
            card.editing = false;
    }
    function dismiss() {
        if (card.open)
            card.dismissRequested();
    }

    // Nothing drawn carries no identifier either.
    readonly property string identifier: card.shown ? AccessibilityID.suggestionCard(card.turnID)
                                                    : card.unnamed
    readonly property string unnamed: ""
    objectName: card.identifier
    visible: card.shown
    implicitWidth: 320
    implicitHeight: card.shown ? column.implicitHeight + Metrics.space.m * 2 : 0
    Accessible.role: Accessible.Grouping
    Accessible.name: (card.open ? qsTr("Suggested") : card.confirmed ? qsTr("Saved") : qsTr("Dismissed"))
                     + " " + qsTr("answer")
    onSuggestionStateChanged: if (!card.open) card.editing = false

    opacity: card.shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: card.duration
            easing.type: Easing.OutQuad
        }
    }

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: card.open ? Tok.warnSoft : card.confirmed ? Tok.localSoft : Tok.fill
        // Solid once final; the open card's outline is dashed below.
        borderColor: card.open ? "transparent" : card.confirmed ? Tok.alpha("local", 0.5) : Tok.border
        borderWidth: Metrics.dim.hairline
    }
    Shape {
        anchors.fill: parent
        visible: card.open
        ShapePath {
            strokeColor: Tok.alpha("warn", 0.5)
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 3]
            fillColor: "transparent"
            // A rounded rectangle, half a point in so the line stays whole.
            startX: 10.5
            startY: 0.5
            PathLine { x: card.width - 10.5; y: 0.5 }
            PathArc { x: card.width - 0.5; y: 10.5; radiusX: 10; radiusY: 10 }
            PathLine { x: card.width - 0.5; y: card.height - 10.5 }
            PathArc { x: card.width - 10.5; y: card.height - 0.5; radiusX: 10; radiusY: 10 }
            PathLine { x: 10.5; y: card.height - 0.5 }
            PathArc { x: 0.5; y: card.height - 10.5; radiusX: 10; radiusY: 10 }
            PathLine { x: 0.5; y: 10.5 }
            PathArc { x: 10.5; y: 0.5; radiusX: 10; radiusY: 10 }
        }
    }

    Column {
        id: column
        x: Metrics.space.m
        y: Metrics.space.m
        width: Math.max(0, card.width - Metrics.space.m * 2)
        spacing: Metrics.space.s

        Row {
            spacing: Metrics.space.snug
            readonly property color tone: card.open ? Tok.warnText : card.confirmed ? Tok.localText : Tok.t3

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: card.open ? "lightbulb" : card.confirmed ? "check_circle" : "close"
                size: 14
                color: parent.tone
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.open ? qsTr("Suggested, not from this meeting")
                      : card.confirmed ? qsTr("Saved to this meeting’s notes") : qsTr("Dismissed")
                textFormat: Text.PlainText
                color: parent.tone
                Styled.textStyle: Type.Label
            }
        }
        Text {
            visible: !card.editing
            width: column.width
            text: card.suggestion
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.dismissed ? Tok.t3 : Tok.t1
            font.strikeout: card.dismissed
            Styled.textStyle: Type.Body
        }
        Item {
            visible: card.editing
            width: column.width
            height: visible ? Math.min(Math.max(field.implicitHeight, lineHeight * 2 + field.padding * 2),
                                       lineHeight * 6 + field.padding * 2) : 0
            readonly property real lineHeight: Type.size(Type.Body) * Environment.uiScale * 1.4

            ContinuousRect {
                anchors.fill: parent
                radius: Metrics.radius.frame
                color: Tok.surface
                borderColor: Tok.accent
                borderWidth: Metrics.dim.hairline
            }
            Flickable {
                anchors.fill: parent
                clip: true
                contentHeight: field.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: field
                    objectName: AccessibilityID.suggestionField(card.turnID)
                    text: card.draft
                    onTextChanged: card.draft = field.text
                    placeholderText: qsTr("Suggested answer")
                    placeholderTextColor: Tok.t3
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    padding: Metrics.space.s
                    color: Tok.t1
                    font: Type.font(Type.Body, Environment.uiScale)
                    background: null
                    // Tab leaves the field, as in every other control.
                    Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Accessible.name: qsTr("Suggested answer")
                }
            }
        }
        Row {
            visible: card.open
            spacing: Metrics.space.s

            CompactPrimaryButton {
                id: keep
                visible: !card.editing
                objectName: AccessibilityID.suggestionConfirm(card.turnID)
                text: qsTr("Confirm")
                ToolTip.visible: hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Keep this answer with the meeting so it is used next time")
                contentItem: CompactLabelStyle {
                    icon: "check"
                    title: keep.text
                    font: ComponentRules.font(false, keep.labelSize, keep.fontWeight)
                    color: keep.look.text
                    Accessible.ignored: true
                }
                onActivated: card.confirm()
            }
            CompactButton {
                id: edit
                visible: !card.editing
                objectName: AccessibilityID.suggestionEdit(card.turnID)
                text: qsTr("Edit")
                contentItem: CompactLabelStyle {
                    icon: "edit"
                    title: edit.text
                    font: ComponentRules.font(false, edit.labelSize, edit.fontWeight)
                    color: edit.look.text
                    Accessible.ignored: true
                }
                onActivated: card.startEditing()
            }
            T.AbstractButton {
                id: dismissButton
                visible: !card.editing
                objectName: AccessibilityID.suggestionDismiss(card.turnID)
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Dismiss")
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                implicitWidth: dismissText.implicitWidth + Metrics.space.xs * 2
                implicitHeight: Metrics.dim.compactControl
                Accessible.role: Accessible.Button
                Accessible.name: text
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (dismissButton.enabled) dismissButton.clicked()
                onClicked: card.dismiss()
                Keys.onReturnPressed: card.dismiss()

                Text {
                    id: dismissText
                    anchors.centerIn: parent
                    text: dismissButton.text
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                background: FocusRing {
                    radius: Metrics.radius.tag
                    visible: dismissButton.visualFocus
                }
            }
            CompactPrimaryButton {
                visible: card.editing
                objectName: AccessibilityID.suggestionSave(card.turnID)
                text: qsTr("Save")
                enabled: SummaryComposerRules.savable(card.draft)
                onActivated: card.save()
            }
            CompactButton {
                visible: card.editing
                text: qsTr("Cancel")
                onActivated: card.editing = false
            }
        }
    }
}
