import QtQuick
import Orvo.DesignSystem

// The card of an alert or a small sheet: the popover's outline and shadow
// around a ground of the pop colour with corners of 12. It asks for no
// size, so the popup is sized by what it holds, never by the card:
//
//     Popup { width: 280; padding: 0; background: AlertCard {} }
PopShadow {
    implicitWidth: 0
    implicitHeight: 0
    radius: Metrics.radius.card

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.card
        color: Tok.pop
    }
}
