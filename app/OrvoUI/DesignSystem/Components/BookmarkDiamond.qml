import QtQuick
import Orvo.DesignSystem

// A bookmark's mark: a Tok.accent square of `size` points with 1-point
// corners, turned 45 degrees about its centre. The layout size stays
// size x size; the corners reach half a diagonal from the centre.
Item {
    id: root

    required property real size

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Bookmark")

    ContinuousRect {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: 1
        rotation: 45
        color: Tok.accent
    }
}
