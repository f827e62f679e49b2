import QtQuick
import Orvo.DesignSystem

// The fade by which a card of the summary column comes in; static motion
// shows it at once.
//
//     SummaryJobCard { id: card; onVisibleChanged: if (visible) fade.restart() }
//     SummaryCardFade { id: fade; target: card }
NumberAnimation {
    id: root

    required property Item card

    target: root.card
    property: "opacity"
    from: Environment.staticMotion ? 1 : 0
    to: 1
    duration: Environment.staticMotion ? 0 : 200
    easing.type: Easing.OutQuad
}
