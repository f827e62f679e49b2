import QtQuick
import Orvo.DesignSystem

// The arrow of a popover card, standing on the card's top edge with its
// tip `tipX` from the card's left (kept clear of the rounded corners) and
// 7 points above the card: the upper half of a square turned on its
// corner, filled and edged like the card, over the card's edge where it
// stands. Lay it as a child of the card.
//
//     PopoverCard { PopoverArrow { tipX: 120 } }
Item {
    id: root

    property real tipX: parent ? parent.width / 2 : 0

    x: Math.max(16, Math.min((parent ? parent.width : 0) - 16, tipX)) - 8
    y: -7
    z: 2
    width: 16
    height: 7.5
    clip: true
    Accessible.ignored: true

    Rectangle {
        x: 8 - width / 2
        y: 7 - height / 2
        width: 10
        height: width
        rotation: 45
        antialiasing: true
        color: Tok.pop
        border.color: ShadowImages.pop(Metrics.radius.popover, Environment.colorScheme).outline
        border.width: 0.5
    }
}
