import QtQuick
import Orvo.DesignSystem

// A voice-profile state as its icon and, unless `iconOnly`, its name, both
// in the state's colour. The name is `size` points and the icon 2.5 larger;
// icon only, the icon is `size`. `icon` and `token` are the state's icon
// and colour token as the person's reads give them.
//
//     VoiceBadge { voice: row.voice; icon: row.voiceIcon; token: row.voiceToken; size: 10.5 }
Row {
    id: root

    required property string voice
    required property string icon
    required property string token
    property real size: 10.5
    property bool iconOnly: false

    readonly property real iconSize: iconOnly ? size : size + 2.5
    readonly property color tint: token.length > 0 ? Tok.alpha(token, 1) : Tok.t3
    readonly property alias iconView: iconView
    readonly property alias nameText: nameText

    spacing: 3
    Accessible.role: Accessible.StaticText
    Accessible.name: voice

    IconView {
        id: iconView
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: root.iconSize
        color: root.tint
    }
    Text {
        id: nameText
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.iconOnly
        text: root.voice
        textFormat: Text.PlainText
        font: ComponentRules.font(false, root.size, Font.DemiBold)
        color: root.tint
        Accessible.ignored: true
    }
}
