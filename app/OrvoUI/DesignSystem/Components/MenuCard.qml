import QtQuick
import Orvo.DesignSystem

// The card a menu stands on, and a line's floating toolbar: the popover's
// outline and shadow around a ground of the pop colour with corners of 8.
// A menu names its least width (220 unless it says otherwise) and keeps its
// own padding; `OrvoMenu` is a menu on this card.
//
//     Menu { padding: Metrics.inset.menu; background: MenuCard { implicitWidth: 200 } }
PopShadow {
    implicitWidth: 220
    implicitHeight: 36
    radius: Metrics.radius.frame

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.frame
        color: Tok.pop
    }
}
