import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// An icon and a word in one colour. Setting `word` to a status word's
// text takes its icon and colour, at the semibold weight.
Row {
    id: root

    property string word: ""
    readonly property statusWordFace status: ComponentRules.statusWord(word)
    property string icon: status.present ? status.icon : ""
    property string text: status.present ? status.text : ""
    property color tint: status.present ? Tok[status.color] : Tok.t1
    required property real size
    property int weight: Font.DemiBold
    // The most the label may take; a longer word ends in an ellipsis and
    // shows whole in the label's tooltip.
    property real maximumWidth: Infinity
    readonly property bool truncated: label.truncated

    spacing: Metrics.space.xs
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    ToolTip.visible: truncated && hover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: text

    HoverHandler { id: hover }

    IconView {
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: root.size + 2.5
        color: root.tint
    }
    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, root.maximumWidth - x))
        elide: Text.ElideRight
        text: root.text
        textFormat: Text.PlainText
        font: ComponentRules.font(false, root.size, root.weight)
        color: root.tint
        Accessible.ignored: true
    }
}
