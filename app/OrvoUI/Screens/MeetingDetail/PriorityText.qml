import QtQuick
import Orvo.DesignSystem

// An action item's priority as its English word, semibold, in the colour
// of its level (`tone`, a theme token's name).
Text {
    id: root

    required property string priority
    required property string tone
    required property real size

    text: root.priority
    textFormat: Text.PlainText
    font: ComponentRules.font(false, root.size, Font.DemiBold)
    color: Tok[root.tone]
    Accessible.role: Accessible.StaticText
    Accessible.name: root.priority
}
