import QtQuick
import Orvo.DesignSystem

// A small secondary button of the context panel: an icon and its title.
ContextButton {
    id: root

    required property string iconName

    leadingSpacing: Metrics.space.xs
    leading: IconView {
        icon: root.iconName
        size: 14
        color: root.look.text
    }
}
