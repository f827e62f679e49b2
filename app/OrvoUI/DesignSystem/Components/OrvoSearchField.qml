import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The one-line search input. It writes `text` through `textEdited` on
// every edit and on clear; the shortcut is only drawn, binding it is the
// owner's. Active (focused, or `showsFocusRing`): window fill and the
// focus ring; idle: control fill and the hint.
//
//     OrvoSearchField {
//         text: model.query; onTextEdited: (text) => model.query = text
//         placeholder: qsTr("Search meetings"); shortcut: "Ctrl+F"
//     }
Item {
    id: root

    property string text
    required property string placeholder
    property string shortcut
    property real fieldHeight: Metrics.dim.hitTarget
    property bool showsFocusRing: false
    property bool showsClear: true
    property string identifier
    signal textEdited(string text)

    readonly property bool focused: input.activeFocus
    readonly property bool active: showsFocusRing || focused
    readonly property bool showsClearButton: showsClear && text.length > 0
    readonly property bool showsHint: !showsClearButton && shortcut.length > 0 && !active
    readonly property alias input: input
    readonly property alias ring: ring
    readonly property alias magnifier: magnifier
    readonly property alias placeholderLabel: placeholderLabel
    readonly property alias clearButton: clear
    readonly property alias hint: hint
    // The width that shows the placeholder and the shortcut's hint whole.
    readonly property real wholeWidth: Metrics.space.s * 2 + magnifier.width + Metrics.space.snug
                                       + placeholderLabel.implicitWidth
                                       + (shortcut.length > 0 ? Metrics.space.snug + hint.implicitWidth : 0)

    implicitWidth: 220
    implicitHeight: fieldHeight

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.button
        color: root.active ? Tok.win : Tok.fill
    }
    FocusRing {
        id: ring
        anchors.fill: parent
        radius: Metrics.radius.button
        visible: root.active
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: Metrics.space.s
        anchors.rightMargin: Metrics.space.s
        spacing: Metrics.space.snug

        IconView {
            id: magnifier
            anchors.verticalCenter: parent.verticalCenter
            icon: "search"
            size: 16
            color: root.active ? Tok.t2 : Tok.t3
        }
        Item {
            id: textArea
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - (trailing.visible ? trailing.width + parent.spacing : 0)
            height: input.implicitHeight

            FieldPlaceholder {
                id: placeholderLabel
                target: input
                anchors.fill: parent
                text: root.placeholder
                elide: Text.ElideRight
                font: input.font
            }
            TextInput {
                id: input
                anchors.fill: parent
                text: root.text
                font: ComponentRules.font(false, Type.size(Type.Control), Font.Normal)
                color: Tok.t1
                selectionColor: Tok.accentSoft
                selectedTextColor: Tok.t1
                clip: true
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: root.placeholder
                Component.onCompleted: {
                    if (root.identifier.length > 0) {
                        input.objectName = root.identifier;
                    }
                }
                // Set while the clear puts in the word being composed: the
                // field is emptied right after, so that text is no query.
                property bool clearing: false
                onTextEdited: {
                    if (!input.clearing)
                        root.textEdited(input.text);
                }
            }
        }
        Item {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsClearButton || root.showsHint
            width: root.showsClearButton ? clear.width : hint.implicitWidth
            height: Math.max(clear.height, hint.implicitHeight)

            // Takes no focus, so the text keeps it.
            T.AbstractButton {
                id: clear
                anchors.verticalCenter: parent.verticalCenter
                visible: root.showsClearButton
                focusPolicy: Qt.NoFocus
                padding: 0
                implicitWidth: 15 * Environment.uiScale
                implicitHeight: 15 * Environment.uiScale
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Clear search")
                Accessible.onPressAction: if (clear.enabled) clear.clicked()
                onClicked: {
                    // The word the input method is still composing goes
                    // too. It is committed first and emptied with the rest:
                    // some input methods (Unikey) commit it again on the
                    // reset that follows, which the app's guard drops.
                    if (input.activeFocus && input.preeditText.length > 0) {
                        input.clearing = true;
                        ControlRules.commitComposition(input);
                        input.clear();
                        input.clearing = false;
                    }
                    root.textEdited("");
                }
                contentItem: IconView {
                    icon: "cancel"
                    size: 15
                    color: Tok.t3
                }
            }
            Text {
                id: hint
                anchors.verticalCenter: parent.verticalCenter
                visible: root.showsHint
                text: root.shortcut
                textFormat: Text.PlainText
                font: ComponentRules.font(true, 10.5, Font.Medium)
                color: Tok.t3
                Accessible.ignored: true
            }
        }
    }
}
