import QtQuick
import Orvo.DesignSystem

// A small secondary button of the context panel: an icon and its title.
OrvoButton {
    id: root

    required property string iconName

    kind: "secondary"
    styleHeight: Metrics.dim.smallControl
    paddingX: Metrics.space.s
    fontSize: 11.5
    fontWeight: Font.Normal
    radius: Metrics.radius.control
    leadingSpacing: Metrics.space.xs
    leading: IconView {
        icon: root.iconName
        size: 14
        color: root.look.text
    }
}
