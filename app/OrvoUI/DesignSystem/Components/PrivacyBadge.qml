import QtQuick
import Orvo.DesignSystem

// Whether a meeting's text goes to the AI provider. One accessible
// element whose name is a fixed sentence, whatever the label shows.
Rectangle {
    id: root

    required property bool aiOn
    // null: "AI on" or "AI off"; an empty text: the icon alone.
    property var label: null
    required property real badgeHeight
    readonly property privacyBadgeFace look: ComponentRules.privacyBadge(aiOn, label)
    readonly property color tint: aiOn ? Tok.accentText : Tok.localText

    implicitWidth: row.implicitWidth + look.leading + look.trailing
    implicitHeight: badgeHeight
    radius: height / 2
    color: aiOn ? Tok.accentSoft : Tok.localSoft
    Accessible.role: Accessible.StaticText
    Accessible.name: look.accessibleName

    Row {
        id: row
        x: root.look.leading
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.xs
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.look.icon
            size: 13
            color: root.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.look.text !== ""
            text: root.look.text
            textFormat: Text.PlainText
            font: ComponentRules.font(false, Type.size(Type.Label), Font.DemiBold)
            color: root.tint
            Accessible.ignored: true
        }
    }
}
