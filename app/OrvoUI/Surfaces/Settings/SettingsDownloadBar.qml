import QtQuick
import Orvo.DesignSystem

// The bar of a download in a settings row: how far it is while that is
// known, else the sweeping bar. The owner gives the width.
//
//     SettingsDownloadBar { width: 120; known: face.hasFraction; fraction: face.fraction }
Item {
    id: root

    // Whether the fraction is known.
    property bool known: false
    property real fraction: 0
    // What downloads, spoken by either bar.
    property string label

    implicitHeight: 4

    ProgressBar {
        anchors.fill: parent
        visible: root.known
        fraction: root.fraction
        label: root.label
    }
    IndeterminateBar {
        anchors.fill: parent
        visible: !root.known
        label: root.label
    }
}
