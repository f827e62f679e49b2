import QtQuick
import Orvo.DesignSystem

// The label of the app's "More" menus: the horizontal ellipsis at 18
// points in Tok.t2, centred in a 28-point square that is all hit area.
Item {
    implicitWidth: Metrics.dim.hitTarget
    implicitHeight: implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("More")

    IconView {
        anchors.centerIn: parent
        icon: "more_horiz"
        size: 18
        color: Tok.t2
    }
}
