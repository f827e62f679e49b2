import QtQuick
import Orvo.DesignSystem

// The button of a settings row's control: a secondary OrvoButton 24 high,
// 10 at the sides, with a 12-point label and the controls' corners. A row
// that deletes or downloads sets its kind.
//
//     SettingsRowButton { text: qsTr("Copy"); onActivated: root.press() }
OrvoButton {
    kind: "secondary"
    styleHeight: Metrics.dim.smallControl
    paddingX: Metrics.space.group
    fontSize: 12
    radius: Metrics.radius.control
}
