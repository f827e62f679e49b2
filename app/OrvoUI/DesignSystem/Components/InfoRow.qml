import QtQuick
import Orvo.DesignSystem

// A key and value line of a details list, with a rule along its top. The
// value wraps with every line at the trailing edge; `mono` draws only the
// value in the monospaced face. A listener hears the row as one text, the
// key and then the value.
Item {
    id: root

    required property string key
    required property string value
    property bool mono: false

    readonly property real uiScale: Environment.uiScale
    // The least room between the key and the value.
    readonly property real gap: Metrics.space.group

    implicitWidth: keyText.implicitWidth + root.gap + valueText.implicitWidth
    implicitHeight: Math.max(keyText.y + keyText.height, valueText.height) + Metrics.space.xs * 2
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1, %2").arg(root.key).arg(root.value)

    Hairline {
        edge: Qt.TopEdge
        color: Tok.border
    }
    Text {
        id: valueText
        y: Metrics.space.xs
        x: root.width - width
        // The key keeps at least half the row before the value wraps.
        width: Math.min(implicitWidth, Math.max(root.width / 2, root.width - root.gap - keyText.implicitWidth))
        text: root.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        font: ComponentRules.font(root.mono, Type.size(Type.Control) * root.uiScale, Font.Normal)
        color: Tok.t1
    }
    Text {
        id: keyText
        // Set on the first line's baseline of the value.
        y: Metrics.space.xs + valueText.baselineOffset - baselineOffset
        width: Math.max(0, root.width - valueText.width - root.gap)
        text: root.key
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: ComponentRules.font(false, Type.size(Type.Control) * root.uiScale, Font.Normal)
        color: Tok.t2
    }
}
