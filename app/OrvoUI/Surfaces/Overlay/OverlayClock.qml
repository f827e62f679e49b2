import QtQuick
import Orvo.DesignSystem

// The overlay's elapsed clock.
Text {
    font: ComponentRules.font(true, Type.size(Type.Label), Font.DemiBold)
    color: Tok.danger
    textFormat: Text.PlainText
    Accessible.ignored: true
}
