import QtQuick
import Orvo.DesignSystem

// A soft shadow behind a shape that fills the same parent: the nine-slice
// image of `look` (from ShadowImages.pop or ShadowImages.drop) stretched
// around the parent's size and moved down by the look's offset. Place it
// before the shape, so the shape draws over it:
//
//     ShadowImage { look: ShadowImages.drop(6, 0.3, 1, 1) }
//     Rectangle { anchors.fill: parent; radius: 6; color: "white" }
BorderImage {
    id: root

    required property shadowLayout look

    x: -root.look.margin
    y: -root.look.margin + root.look.offsetY
    width: (parent ? parent.width : 0) + root.look.margin * 2
    height: (parent ? parent.height : 0) + root.look.margin * 2
    // Asked for only once shown: each new look is blurred when first asked
    // for, and a hidden surface (a closed popover, a button waiting to
    // appear) would pay that while its screen loads.
    source: root.visible ? root.look.source : ""
    // Around content smaller than the corners' shadows the slices meet in
    // the middle instead of overlapping.
    border.left: Math.min(root.look.border, Math.floor(width / 2))
    border.right: Math.min(root.look.border, Math.floor(width / 2))
    border.top: Math.min(root.look.border, Math.floor(height / 2))
    border.bottom: Math.min(root.look.border, Math.floor(height / 2))
    Accessible.ignored: true
}
