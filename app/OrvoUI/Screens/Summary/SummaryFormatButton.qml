import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// One inline format of the summary editor ("B", "I", "S", "</>"), as the
// selection toolbar and the formatting shelf show it: `format` is an entry
// of SummaryEditorRules.inlineFormats, `on` whether the selection has it.
// It sends the mark to the text view; without a view it does nothing. A
// click leaves the keys in the text; Tab reaches it.
T.AbstractButton {
    id: root

    required property summaryInlineFormat format
    required property bool on
    property SummaryTextView view: null

    readonly property string key: root.format.key
    readonly property string accessibleValue: root.on ? qsTr("On") : qsTr("Off")

    function activate() {
        if (root.view)
            root.view.toggleInline(root.format.mark);
    }

    objectName: AccessibilityID.summaryFormat(root.key)
    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: root.format.label
    Accessible.description: root.accessibleValue
    Accessible.checkable: true
    Accessible.checked: root.on
    Accessible.selected: root.on
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.format.help

    contentItem: Text {
        text: root.format.glyph
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.on ? Tok.accentText : Tok.t2
        font.family: Fonts.sans
        font.pixelSize: Type.size(Type.Body)
        font.weight: root.key === "bold" ? Font.Bold : Font.Medium
        font.italic: root.key === "italic"
        font.strikeout: root.key === "strike"
    }
    background: FocusedFill {
        radius: Metrics.radius.control
        color: root.on ? Tok.accentSoft : "transparent"
        focused: root.visualFocus
    }
}
