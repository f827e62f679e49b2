import QtQuick
import Orvo.DesignSystem

// The label of the app's "More" menus: the horizontal ellipsis at 18
// points in Tok.t2, centred in a 28-point square that is all hit area.
// The button it labels carries the name "More"; the ellipsis itself is
// not read, or a screen reader would hear "More" twice.
Item {
    implicitWidth: Metrics.dim.hitTarget
    implicitHeight: implicitWidth
    Accessible.ignored: true

    IconView {
        anchors.centerIn: parent
        icon: "more_horiz"
        size: 18
        color: Tok.t2
    }
}
