import QtQuick
import Orvo.DesignSystem

// How a card of the summary column comes in: a fade with a rise from 8
// points below, the fade alone under reduce motion, at once under static
// motion. The card moves by the `Translate` it is handed, so the layout
// around it never shifts.
//
//     SummaryJobCard { id: card; transform: Translate { id: rise }
//         onVisibleChanged: if (visible) fade.restart() }
//     SummaryCardFade { id: fade; card: card; rise: rise }
ParallelAnimation {
    id: root

    required property Item card
    required property Translate rise
    readonly property int duration: Environment.staticMotion ? 0 : 200

    NumberAnimation {
        target: root.card
        property: "opacity"
        from: Environment.staticMotion ? 1 : 0
        to: 1
        duration: root.duration
        easing.type: Easing.OutQuad
    }
    NumberAnimation {
        target: root.rise
        property: "y"
        from: Environment.motionAllowed ? 8 : 0
        to: 0
        duration: root.duration
        easing.type: Easing.OutCubic
    }
}
