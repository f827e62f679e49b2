import QtQuick
import Orvo.DesignSystem

// The accent tile that heads an empty state, an introduction or a page: a
// 44-point square of the soft accent, its 24-point icon centred in the
// accent's text colour. Decoration only; corners of a card unless the
// place asks for others.
//
//     IconTile { icon: "auto_awesome" }
ContinuousRect {
    id: root

    // The icon's raw name.
    required property string icon

    implicitWidth: 44
    implicitHeight: implicitWidth
    radius: Metrics.radius.card
    color: Tok.accentSoft

    IconView {
        anchors.centerIn: parent
        icon: root.icon
        size: 24
        color: Tok.accentText
    }
}
