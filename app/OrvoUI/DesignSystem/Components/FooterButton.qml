import QtQuick
import Orvo.DesignSystem

// The secondary button of a sheet's or a page's footer (Cancel, Back,
// Close): 28 high, 12 at the sides, a regular 13-point label and corners of
// 6. The sheets that draw their footer at the kit's button size take a
// 12.5-point label and corners of 7 instead. It is an OrvoButton, so it is
// named, focused and pressed like one:
//
//     FooterButton { text: qsTr("Cancel"); onActivated: dismiss() }
OrvoButton {
    kind: "secondary"
    styleHeight: 28
    paddingX: 12
    fontSize: Type.size(Type.Body)
    fontWeight: Font.Normal
    radius: Metrics.radius.control
}
