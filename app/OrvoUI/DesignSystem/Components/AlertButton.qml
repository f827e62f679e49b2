import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// A button of an alert's stack, as wide as the stack with its label centred
// across the whole width: 28 high, at least 10 at the sides, a 13-point
// label (semibold when destructive) and corners of 6. It is an OrvoButton,
// so it is named, focused and pressed like one:
//
//     ColumnLayout {
//         AlertButton { text: qsTr("Delete audio"); kind: "destructive"; onActivated: confirm() }
//         AlertButton { text: qsTr("Cancel"); onActivated: dismiss() }
//     }
OrvoButton {
    Layout.fillWidth: true
    // The stack gives the width; the label asks for none.
    Layout.preferredWidth: 0
    kind: "secondary"
    styleHeight: 28
    paddingX: 10
    fontSize: Type.size(Type.Body)
    radius: Metrics.radius.control
    leftPadding: Math.max(paddingX, (width - contentItem.implicitWidth) / 2)
    rightPadding: leftPadding
}
