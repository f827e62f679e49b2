import QtQuick
import Orvo.DesignSystem

// Content on a rounded card: behind it a fill of continuous corners, over
// it the same shape's one-point outline inside the bounds, so a translucent
// border shows the fill through.
//
//     Card { radius: Metrics.radius.card; fill: Tok.surface; border: Tok.border
//            Text { ... } }
Item {
    id: card

    property real radius: Metrics.radius.card
    property color fill: Tok.surface
    property color border: Tok.border
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    ContinuousRect {
        anchors.fill: parent
        radius: card.radius
        color: card.fill
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    ContinuousRect {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        borderColor: card.border
        borderWidth: Metrics.dim.hairline
    }
}
