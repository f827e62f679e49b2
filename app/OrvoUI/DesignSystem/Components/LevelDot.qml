import QtQuick
import Orvo.DesignSystem

// Whether a capture source is active: a 9-point dot, Tok.local when active
// and Tok.t3 when not, in a Tok.localSoft halo 3 points wider on every side
// in both states. The halo draws outside the 9 x 9 layout size.
Item {
    id: root

    required property bool active

    implicitWidth: 9
    implicitHeight: implicitWidth

    ContinuousRect {
        anchors.centerIn: parent
        width: 15
        height: width
        radius: width / 2
        color: Tok.localSoft
    }

    ContinuousRect {
        anchors.centerIn: parent
        width: 9
        height: width
        radius: width / 2
        color: root.active ? Tok.local : Tok.t3
    }
}
