import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// The first `max` people as avatars, then "+N" for the rest. One
// accessible element naming everyone.
Row {
    id: root

    // Person objects: {id, name, initials, slot}.
    required property var people
    required property int max
    required property real size
    required property color outline
    required property real avatarSpacing
    readonly property var look: ComponentRules.avatarStack(people, max)

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: look.accessibleName

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.avatarSpacing
        Repeater {
            model: root.people.slice(0, root.look.shown).map(person => ({
                initials: person.initials, slot: person.slot, name: person.name,
                size: root.size, outline: root.outline
            }))
            SpeakerAvatar {
                required property var modelData
                initials: modelData.initials
                slot: modelData.slot
                size: modelData.size
                outline: modelData.outline
                HoverHandler { id: hover }
                ToolTip.visible: hover.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: modelData.name
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.look.overflow !== ""
        text: root.look.overflow
        textFormat: Text.PlainText
        font: ComponentRules.font(false, 11, Font.Normal)
        color: Tok.t3
        Accessible.ignored: true
    }
}
