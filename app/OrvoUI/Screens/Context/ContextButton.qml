import QtQuick
import Orvo.DesignSystem

// A small button of the context panel and its sections: an 11.5-point label
// on the small control height with corners of 6. Secondary (a regular label,
// 8 at the sides) unless `primary` (semibold, 10 at the sides). It is an
// OrvoButton, so it is named, focused and pressed like one:
//
//     ContextButton { text: qsTr("Add note"); primary: true; onActivated: save() }
OrvoButton {
    property bool primary: false

    kind: primary ? "primary" : "secondary"
    styleHeight: Metrics.dim.smallControl
    paddingX: primary ? Metrics.space.group : Metrics.space.s
    fontSize: Type.size(Type.Label)
    fontWeight: primary ? Font.DemiBold : Font.Normal
    radius: Metrics.radius.control
}
