import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// The one player's playback speed; a press steps it to the next rate. The
// rate belongs to the player, so every meeting's button shows the same.
OrvoButton {
    id: root

    required property MeetingPlayerModel player

    objectName: AccessibilityID.playerRate
    kind: "secondary"
    styleHeight: 24
    paddingX: 8
    fontSize: Type.size(Type.Label)
    fontWeight: 400
    text: player.rateText
    // As wide as the widest rate, so that a press moves nothing beside it.
    implicitWidth: Math.ceil(Array.from(root.player.rateTexts).concat([root.text])
                                 .reduce((widest, rate) => Math.max(widest, metrics.advanceWidth(rate)), 0))
                   + leftPadding + rightPadding
    Accessible.name: qsTr("Playback speed %1").arg(player.rateText)
    ToolTip.visible: hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Playback speed")
    onActivated: player.cycleRate()

    FontMetrics {
        id: metrics
        font: ComponentRules.font(true, root.labelSize, 600)
    }

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: metrics.font
        color: root.look.text
        Accessible.ignored: true
    }
}
