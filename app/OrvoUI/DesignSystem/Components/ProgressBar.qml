import QtQuick
import Orvo.DesignSystem

// A determinate bar: a Tok.accent capsule filling a Tok.fill track from
// the leading edge by `fraction` (clamped to 0...1 when drawn, spoken as
// it is). It animates nothing; a caller that wants a glide animates
// `fraction`. The caller gives the height; it takes the width offered.
// A screen reader reads a progress bar and, as its value, the rounded
// percentage (this Qt gives an item of its own no value interface).
//
//     ProgressBar { height: 4; fraction: download.fraction; label: "Downloading" }
Item {
    id: root

    required property real fraction
    // What is in progress, spoken unchanged.
    required property string label

    Accessible.role: Accessible.ProgressBar
    Accessible.name: label
    Accessible.description: qsTr("%1 percent").arg(String(Indicators.roundedPercent(fraction)))

    CapsuleBar {
        anchors.fill: parent
        trackColor: Tok.fill
        fillColor: Tok.accent
        fillWidth: width * Indicators.fillFraction(root.fraction)
    }
}
