import QtQuick
import Orvo.DesignSystem

// The frame of the context panel's review and picture sections: a column
// of 6-point gaps, inset 10 points, on a faint fill of radius 8.
Item {
    id: frame

    default property alias content: column.data
    readonly property real innerWidth: width - 20

    implicitHeight: column.implicitHeight + 20
    Accessible.role: Accessible.Grouping

    ContinuousRect {
        anchors.fill: parent
        radius: 8
        color: Environment.colorScheme === "dark" ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
    }
    Column {
        id: column
        x: 10
        y: 10
        width: frame.innerWidth
        spacing: 6
    }
}
