import QtQuick
import Orvo.DesignSystem

// Text of the gallery page, in its default font unless it says otherwise.
Text {
    textFormat: Text.PlainText
    color: Tok.t1
    font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
}
