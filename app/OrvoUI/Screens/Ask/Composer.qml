import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// A question composer: the scope chip, the field, the size estimate and the
// send button. It owns the typed text and hands the trimmed question to its
// owner in `submitted`; the owner calls `clear()` once the question was
// taken, so a refused question stays as typed. Return sends; Shift+Return
// starts a new line. The identifiers are the caller's; none is set when
// none is given.
//
//     Composer { id: composer; scope: qsTr("This meeting"); tokens: "~3 tokens"
//                onSubmitted: question => { if (model.send(question)) composer.clear(); } }
Rectangle {
    id: root

    property string scope
    property string placeholder
    property string tokens
    property string fieldID: ""
    property string sendID: ""
    property bool disabled: false
    signal submitted(string question)
    readonly property alias text: field.text
    readonly property alias field: field
    readonly property alias sendButton: sendButton
    // The button trims spaces and tabs only; sending trims line breaks too.
    readonly property bool sendable: root.text.replace(/^[^\S\r\n]+|[^\S\r\n]+$/g, "").length > 0

    function send() {
        const question = root.text.trim();
        if (question.length === 0 || root.disabled)
            return;
        root.submitted(question);
    }
    function clear() {
        field.clear();
    }

    implicitHeight: Math.max(row.implicitHeight, Metrics.dim.compactControl) + Metrics.space.s * 2
    radius: 11
    color: Tok.surface
    border.color: Tok.controlEdge
    border.width: Metrics.dim.hairline

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Metrics.space.group
        anchors.rightMargin: Metrics.space.group
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.s

        Rectangle {
            id: chip
            anchors.verticalCenter: parent.verticalCenter
            width: chipText.implicitWidth + 14
            height: chipText.implicitHeight + Metrics.space.xxs * 2
            radius: height / 2
            color: Tok.fill
            Accessible.ignored: true

            Text {
                id: chipText
                anchors.centerIn: parent
                text: root.scope
                textFormat: Text.PlainText
                Styled.textStyle: Type.Caption
                color: Tok.t2
            }
        }
        Item {
            id: fieldArea
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - chip.width - estimate.width - sendButton.width - row.spacing * 3
            height: field.implicitHeight

            FieldPlaceholder {
                target: field
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.placeholder
                elide: Text.ElideRight
                font: field.font
            }
            TextArea {
                id: field
                objectName: root.fieldID
                anchors.left: parent.left
                anchors.right: parent.right
                padding: 0
                leftPadding: 0
                rightPadding: 0
                background: null
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
                color: Tok.t1
                selectionColor: Tok.accentSoft
                selectedTextColor: Tok.t1
                enabled: !root.disabled
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: root.placeholder
                // Tab leaves the field, as in every other control.
                Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ShiftModifier) {
                        event.accepted = false;
                        return;
                    }
                    root.send();
                }
                Keys.onEnterPressed: root.send()
            }
        }
        Text {
            id: estimate
            anchors.verticalCenter: parent.verticalCenter
            text: root.tokens
            textFormat: Text.PlainText
            font: ComponentRules.font(true, 10.5, Font.Medium)
            color: Tok.t3
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SendButton {
            id: sendButton
            objectName: root.sendID
            anchors.verticalCenter: parent.verticalCenter
            enabled: !root.disabled && root.sendable
            onActivated: root.send()
        }
    }
}
