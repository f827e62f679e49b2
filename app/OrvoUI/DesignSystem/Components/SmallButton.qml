import QtQuick
import Orvo.DesignSystem

// The small button of banners, error messages, settings rows and the
// footers of cards: 24 high, 10 at the sides, a 12-point label and corners
// of 6; one with an icon before its label sets 8 at the sides. Secondary
// with a regular label unless it sets its kind (a primary or destructive
// one takes its kind's semibold label). It is an OrvoButton, so it is
// named, focused and pressed like one:
//
//     SmallButton { text: qsTr("Retry"); onActivated: retry() }
OrvoButton {
    kind: "secondary"
    styleHeight: Metrics.dim.smallControl
    paddingX: Metrics.space.group
    fontSize: Type.size(Type.Secondary)
    radius: Metrics.radius.control
}
