import QtQuick
import Orvo.DesignSystem

// The outline and shadow of a floating surface (a toast, a key tip, a
// popover card) around its content, which fills it:
//
//     PopShadow {
//         radius: Metrics.radius.popover
//         ContinuousRect { anchors.fill: parent; color: Tok.pop; radius: 10 }
//     }
//
// Over the content, a 0.5-point outline of continuous corners inside the
// bounds; behind it, the shadow of that outline, from the nine-slice image
// made once per radius and colour scheme. Neither follows increased
// contrast or reduced transparency.
Item {
    id: root

    property real radius: 0
    default property alias content: holder.data
    readonly property shadowLayout shadow: ShadowImages.pop(root.radius, Environment.colorScheme)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    ShadowImage {
        look: root.shadow
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    ContinuousRect {
        anchors.fill: parent
        color: "transparent"
        borderColor: root.shadow.outline
        borderWidth: 0.5
        radius: root.radius
    }
}
