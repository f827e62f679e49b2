import QtQuick
import Orvo.DesignSystem

// A download's bar: the determinate `ProgressBar` while its size is known,
// the sweeping `IndeterminateBar` while it is not, each filling the item.
// The caller gives the height (`Metrics.dim.progressBar` for a speech model's
// download) and hides the pair as one.
//
//     DownloadProgress { height: Metrics.dim.progressBar; determinate: d.determinate
//                        fraction: d.fraction; label: qsTr("Model download") }
Item {
    id: root

    property bool determinate: true
    property real fraction: 0
    // What is downloading, spoken unchanged.
    property string label
    readonly property alias bar: bar
    readonly property alias indeterminateBar: indeterminate
    // The bar of the two that shows.
    readonly property Item shownBar: root.determinate ? bar : indeterminate

    ProgressBar {
        id: bar
        anchors.fill: parent
        visible: root.determinate
        fraction: root.fraction
        label: root.label
    }
    IndeterminateBar {
        id: indeterminate
        anchors.fill: parent
        visible: !root.determinate
        label: root.label
    }
}
