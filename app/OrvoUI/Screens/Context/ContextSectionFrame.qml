import QtQuick
import Orvo.DesignSystem

// The frame of the context panel's AI-off note and of its review and
// picture sections: a column of 6-point gaps, inset 10 points, on a faint
// fill of radius 8.
Item {
    id: frame

    default property alias content: column.data
    readonly property real innerWidth: width - Metrics.space.group * 2

    implicitHeight: column.implicitHeight + Metrics.space.group * 2
    Accessible.role: Accessible.Grouping

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.frame
        color: Tok.fill
    }
    Column {
        id: column
        x: Metrics.space.group
        y: Metrics.space.group
        width: frame.innerWidth
        spacing: Metrics.space.snug
    }
}
