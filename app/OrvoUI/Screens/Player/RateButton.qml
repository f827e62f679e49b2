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
    Accessible.name: qsTr("Playback speed %1").arg(player.rateText)
    ToolTip.visible: hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Playback speed")
    onActivated: player.cycleRate()

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font: ComponentRules.font(true, root.labelSize, 600)
        color: root.look.text
        Accessible.ignored: true
    }
}
