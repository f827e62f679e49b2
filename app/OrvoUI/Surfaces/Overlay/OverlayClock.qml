import QtQuick
import Orvo.DesignSystem

// The overlay's elapsed clock, grown with the UI scale as the texts beside it.
Text {
    font: ComponentRules.font(true, Type.size(Type.Label) * Environment.uiScale, Font.DemiBold)
    color: Tok.danger
    textFormat: Text.PlainText
    Accessible.ignored: true
}
