import QtQuick
import Orvo.DesignSystem

// The primary button of a sheet's footer beside its FooterButtons
// (Continue, Export, Save): 28 high, 14 at the sides, a semibold 13-point
// label and corners of 6. The sheets that draw their footer at the kit's
// button size take a 12.5-point label and corners of 7 on it, as on their
// FooterButtons. It is an OrvoButton, so it is named, focused and pressed
// like one:
//
//     FooterPrimaryButton { text: qsTr("Export"); onActivated: exportMeeting() }
OrvoButton {
    kind: "primary"
    styleHeight: 28
    paddingX: 14
    fontSize: Type.size(Type.Body)
    fontWeight: Font.DemiBold
    radius: Metrics.radius.control
}
