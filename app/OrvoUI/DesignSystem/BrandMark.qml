import QtQuick
import Orvo.DesignSystem

// The brand mark, `size` points square, centred in the item.
Item {
    id: mark

    property real size: 64

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Orvo"

    BrandImageView {
        anchors.centerIn: mark
        width: mark.size
        height: mark.size
        picture: BrandImageView.Mark
    }
}
