import QtQuick
import Orvo.DesignSystem

// A keyboard shortcut, as quiet monospaced text.
Text {
    id: root

    required property string keys
    required property real size

    text: keys
    textFormat: Text.PlainText
    font: ComponentRules.font(true, size, Font.Medium)
    color: Tok.t3
    Accessible.role: Accessible.StaticText
    Accessible.name: keys
}
