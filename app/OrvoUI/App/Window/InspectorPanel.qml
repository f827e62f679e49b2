import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// The column at a screen's trailing side (the meeting detail's and the ask
// screen's): its children stacked from the top with no spacing, on the
// secondary background, a hairline along its leading edge only.
// `panelWidth` fixes its width; below 0 it is as wide as its content. It
// fills the height a layout gives it (or the caller's anchors); header,
// close button and divider are the screen's own.
//
//     RowLayout { Main { Layout.fillWidth: true }  InspectorPanel { panelWidth: 300 } }
Rectangle {
    id: root

    property real panelWidth: -1
    default property alias content: column.data

    implicitWidth: panelWidth >= 0 ? panelWidth : column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillHeight: true
    Layout.preferredWidth: implicitWidth
    Layout.maximumWidth: panelWidth >= 0 ? panelWidth : implicitWidth
    clip: true
    color: Tok.bg2

    Column {
        id: column
        width: root.width
    }
    Hairline {
        edge: Qt.LeftEdge
        color: Tok.border
    }
}
