import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// A button of the summary controls row: its label, or only its icon in
// narrow windows, where it keeps the wide form's name and help text.
//
//     SummaryControlButton { label: qsTr("Sources"); iconName: "format_list_bulleted"
//         iconOnly: !tab.wide; help: qsTr("Show sources"); onActivated: toggle() }
CompactButton {
    id: root

    required property string label
    required property string iconName
    property bool iconOnly: false
    property bool iconInLabel: false
    property string help: ""

    text: root.label
    Accessible.name: root.label
    Accessible.description: root.help
    ToolTip.visible: root.hovered && root.help.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.help

    contentItem: Row {
        spacing: Metrics.space.tight

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconOnly || root.iconInLabel
            icon: root.iconName
            size: 15
            color: root.look.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.iconOnly
            text: root.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: ComponentRules.font(false, root.labelSize, root.fontWeight)
            color: root.look.text
            Accessible.ignored: true
        }
    }
}
