import QtQuick
import Orvo.DesignSystem

// A download's bar: the determinate `ProgressBar` while its size is known,
// the sweeping `IndeterminateBar` while it is not, each filling the item.
// The caller gives the height (`Metrics.dim.progressBar` for a speech model's
// download) and hides the pair as one. With `tabStop` the shown bar is a
// stop of the keyboard, ringed while it has the keys: for a download that
// takes the keys from the control that started it and offers nothing to
// press instead.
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
    property bool tabStop: false

    ProgressBar {
        id: bar
        anchors.fill: parent
        visible: root.determinate
        activeFocusOnTab: root.tabStop
        fraction: root.fraction
        label: root.label
    }
    IndeterminateBar {
        id: indeterminate
        anchors.fill: parent
        visible: !root.determinate
        activeFocusOnTab: root.tabStop
        label: root.label
    }
    FocusRing {
        anchors.fill: parent
        radius: height / 2
        visible: root.tabStop && root.shownBar.activeFocus
    }
}
