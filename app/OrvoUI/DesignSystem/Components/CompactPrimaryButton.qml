import QtQuick
import Orvo.DesignSystem

// The compact primary button beside a CompactButton in composers and
// cards: 26 high, 10 at the sides, a semibold 13-point label and corners
// of 6. It is an OrvoButton, so it is named, focused and pressed like one:
//
//     CompactPrimaryButton { text: qsTr("Generate"); onActivated: submit() }
OrvoButton {
    kind: "primary"
    styleHeight: Metrics.dim.compactControl
    paddingX: 10
    fontSize: Type.size(Type.Body)
    fontWeight: Font.DemiBold
    radius: Metrics.radius.control
}
