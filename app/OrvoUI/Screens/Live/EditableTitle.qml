import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// A title edited in place: one elided line at rest; a click, or Return
// once Tab has reached it, turns it into a plain field that takes the
// focus. Every keystroke goes out through `edited` at once; Return or the
// focus leaving ends editing and nothing is restored, an empty title
// included. The caller gives the width and keeps the text.
//
//     EditableTitle { width: 170; text: live.title; onEdited: (text) => live.title = text }
Item {
    id: root

    property string text
    property bool editing: false
    signal edited(string text)

    readonly property alias field: field
    readonly property alias label: label

    function startEditing() {
        root.editing = true;
        field.forceActiveFocus();
    }
    function endEditing() {
        if (!root.editing)
            return;
        root.editing = false;
        // The keyboard stays here, so Return can start editing again.
        if (field.activeFocus)
            root.forceActiveFocus();
    }

    implicitHeight: Math.ceil(label.implicitHeight) + Metrics.space.xs * 2
    activeFocusOnTab: true
    Accessible.role: Accessible.EditableText
    Accessible.name: qsTr("Meeting title")
    Accessible.description: root.text
    Accessible.editable: true
    Keys.onReturnPressed: root.startEditing()
    Keys.onEnterPressed: root.startEditing()

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.chip
        color: root.editing ? Tok.fill : "transparent"
    }
    FocusRing {
        anchors.fill: parent
        radius: Metrics.radius.chip
        visible: root.activeFocus && !root.editing
    }

    Text {
        id: label
        visible: !root.editing
        anchors.fill: parent
        anchors.leftMargin: Metrics.space.snug
        anchors.rightMargin: Metrics.space.snug
        verticalAlignment: Text.AlignVCenter
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Tok.t1
        font: ComponentRules.font(false, 14 * Environment.uiScale, Font.Bold)
    }
    MouseArea {
        anchors.fill: parent
        enabled: !root.editing
        cursorShape: Qt.IBeamCursor
        onClicked: root.startEditing()
    }

    TextField {
        id: field
        visible: root.editing
        anchors.fill: parent
        leftPadding: Metrics.space.snug
        rightPadding: Metrics.space.snug
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        text: root.text
        placeholderText: qsTr("Meeting title")
        placeholderTextColor: Tok.t3
        color: Tok.t1
        selectionColor: Tok.accentSoft
        selectedTextColor: Tok.t1
        font: label.font
        background: null
        Accessible.name: qsTr("Meeting title")
        onTextEdited: root.edited(field.text)
        // Taken here: the field passes Return on, which would start
        // editing again at once.
        Keys.onReturnPressed: (event) => {
            root.endEditing();
            event.accepted = true;
        }
        Keys.onEnterPressed: (event) => {
            root.endEditing();
            event.accepted = true;
        }
        onActiveFocusChanged: {
            if (!field.activeFocus)
                root.endEditing();
        }
    }
}
