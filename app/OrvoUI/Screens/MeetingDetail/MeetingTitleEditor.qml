import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem

// A meeting's title renamed in place: at rest a heading that opens the
// editor on a click (the pencil shows on hover and keeps its place when
// hidden), editing a field with save and cancel. Return commits, Escape
// cancels; the field takes the keys each time editing starts. It knows
// nothing of meetings: the host hands in the title, the size, `editRequest`
// and whether it takes the draft (`canSave`), and gets the draft as typed
// through `save`; the title rule is the host's.
Item {
    id: root

    property string title
    property real size: 21
    // The resting title's lines before it elides.
    property int lines: 2
    // The number of the latest request to open the editor; each new one
    // opens it once, 0 asks nothing.
    property int editRequest: 0
    // Whether the host takes the draft as a title.
    property bool canSave: true
    signal save(string newTitle)

    property bool editing: false
    property string draft: ""
    readonly property font titleFont: Type.ui(root.size, 700)
    readonly property alias field: field
    readonly property alias resting: resting
    readonly property alias titleText: titleText

    // A draft the host refuses keeps the editor open.
    function commit(byKeyboard) {
        if (!root.canSave)
            return;
        root.finish(byKeyboard);
        root.save(root.draft);
    }
    function cancel(byKeyboard) {
        root.draft = root.title;
        root.finish(byKeyboard);
    }
    // The editor's parts hide: the keyboard they held goes back to the
    // title, so that the next Tab goes on from it.
    function finish(byKeyboard) {
        const held = field.activeFocus || saveButton.activeFocus || cancelButton.activeFocus;
        root.editing = false;
        if (held)
            resting.forceActiveFocus(byKeyboard ? Qt.ShortcutFocusReason : Qt.OtherFocusReason);
    }
    function startEditing() {
        root.draft = root.title;
        root.editing = true;
    }
    function honourRequest() {
        if (root.editRequest === 0 || root.editing)
            return;
        root.startEditing();
    }

    onEditRequestChanged: honourRequest()
    Component.onCompleted: honourRequest()

    // From the measured title, so that a host may give less and the title
    // wraps.
    implicitWidth: root.editing ? editor.implicitWidth : Math.ceil(natural.implicitWidth) + 1 + restingRow.spacing + 14
    implicitHeight: root.editing ? editor.implicitHeight : resting.implicitHeight

    component EditorButton: T.AbstractButton {
        id: button

        required property string iconName
        required property string help
        required property color tint

        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        implicitWidth: Metrics.dim.smallControl
        implicitHeight: Metrics.dim.smallControl
        padding: 0
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Accessible.role: Accessible.Button
        Accessible.name: {
            const cut = button.help.indexOf("  ");
            return cut < 0 ? button.help : button.help.substring(0, cut);
        }
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (button.enabled) button.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: button.help

        contentItem: Item {
            IconView {
                anchors.centerIn: parent
                icon: button.iconName
                size: 14
                color: button.tint
                opacity: button.enabled ? 1 : 0.4
            }
        }
        background: FocusedFill {
            radius: Metrics.radius.control
            color: Tok.fill
            borderColor: Tok.border
            borderWidth: Metrics.dim.hairline
            focused: button.visualFocus
        }
    }

    // The title unwrapped in the drawn text's own font, so the measure and
    // the drawing cannot disagree (a separate metrics object measured a
    // different size on some displays, and the star sat on the title).
    Text {
        id: natural
        visible: false
        text: root.title
        textFormat: Text.PlainText
        font: titleText.font
        Accessible.ignored: true
    }

    T.AbstractButton {
        id: resting
        objectName: AccessibilityID.detailTitle
        visible: !root.editing
        width: Math.min(implicitWidth, root.width)
        implicitWidth: restingRow.implicitWidth
        implicitHeight: restingRow.implicitHeight
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.startEditing()
        Keys.onReturnPressed: root.startEditing()
        Keys.onEnterPressed: root.startEditing()
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: qsTr("Click to rename")
        Accessible.onPressAction: if (resting.enabled) resting.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("Rename")

        Row {
            id: restingRow
            spacing: Metrics.space.snug

            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                // The unwrapped width, measured apart: a wrapped text's own
                // implicit width follows the width it was given.
                width: Math.min(Math.ceil(natural.implicitWidth) + 1, Math.max(0, root.width - restingRow.spacing - 14))
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: root.lines
                elide: Text.ElideRight
                font.family: root.titleFont.family
                font.pointSize: root.titleFont.pointSize
                font.weight: root.titleFont.weight
                font.letterSpacing: -0.2
                color: Tok.t1
                Accessible.ignored: true
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "edit"
                size: 14
                color: Tok.t3
                opacity: resting.hovered ? 1 : 0
            }
        }
        background: FocusRing {
            radius: Metrics.radius.control
            visible: resting.visualFocus
        }
    }

    RowLayout {
        id: editor
        visible: root.editing
        width: root.width
        spacing: Metrics.space.snug
        // Each time editing starts, once the field can take the keys.
        onVisibleChanged: {
            if (editor.visible)
                field.forceActiveFocus();
        }

        T.TextField {
            id: field
            objectName: AccessibilityID.detailTitleField
            // Also when editing starts before the window can take focus.
            focus: root.editing
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            implicitWidth: 560
            implicitHeight: contentHeight + topPadding + bottomPadding
            leftPadding: Metrics.space.snug
            rightPadding: Metrics.space.snug
            topPadding: Metrics.space.xxs
            bottomPadding: Metrics.space.xxs
            text: root.draft
            onTextEdited: root.draft = field.text
            placeholderText: qsTr("Meeting title")
            placeholderTextColor: Tok.t3
            font.family: root.titleFont.family
            font.pointSize: root.titleFont.pointSize
            font.weight: root.titleFont.weight
            font.letterSpacing: -0.2
            color: Tok.t1
            selectionColor: Tok.accentSoft
            selectedTextColor: Tok.t1
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Meeting title")
            onAccepted: root.commit(true)
            Keys.onEscapePressed: root.cancel(true)

            background: ContinuousRect {
                radius: Metrics.radius.control
                color: Tok.fill
                borderColor: Tok.accent
                borderWidth: 1.5
            }
        }
        EditorButton {
            id: saveButton
            objectName: AccessibilityID.detailTitleSave
            iconName: "check"
            help: ComponentRules.shortcutHint(qsTr("Save title"), "Return")
            tint: Tok.accentText
            enabled: root.canSave
            onClicked: root.commit(saveButton.visualFocus)
        }
        EditorButton {
            id: cancelButton
            objectName: AccessibilityID.detailTitleCancel
            iconName: "close"
            help: ComponentRules.shortcutHint(qsTr("Cancel"), "Esc")
            tint: Tok.t2
            onClicked: root.cancel(cancelButton.visualFocus)
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
    }
}
