import QtQuick
import Orvo.DesignSystem

// The compact secondary button of cards, composers and control rows: 26
// high, 10 at the sides, a regular 13-point label and corners of 6. It is
// an OrvoButton, so it is named, focused and pressed like one:
//
//     CompactButton { text: qsTr("Retry"); onActivated: retry() }
OrvoButton {
    kind: "secondary"
    styleHeight: Metrics.dim.compactControl
    paddingX: 10
    fontSize: Type.size(Type.Body)
    fontWeight: Font.Normal
    radius: Metrics.radius.control
}
