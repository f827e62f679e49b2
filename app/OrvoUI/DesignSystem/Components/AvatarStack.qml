pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// The first `max` people as avatars, then "+N" for the rest. One
// accessible element naming everyone.
Row {
    id: root

    // A list of avatarPersonFace values.
    required property var people
    required property int max
    required property real size
    required property color outline
    required property real avatarSpacing
    readonly property avatarStackFace look: ComponentRules.avatarStack(people, max)
    // The default value: what an avatar shows while its person is gone.
    property avatarPersonFace nobody

    spacing: Metrics.space.snug
    Accessible.role: Accessible.StaticText
    Accessible.name: look.accessibleName

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.avatarSpacing
        // By count, so a list that hands the stack other people of the same
        // number keeps its avatars and only their texts and colours change.
        Repeater {
            model: root.look.shown
            SpeakerAvatar {
                required property int index
                // Nobody (empty texts, slot 0) for a moment when fewer
                // people come, until the count lets this avatar go.
                readonly property avatarPersonFace person: index < root.people.length
                                                           ? root.people[index] : root.nobody
                initials: person.initials
                slot: person.slot
                size: root.size
                outline: root.outline
                HoverHandler { id: hover }
                ToolTip.visible: hover.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: person.name
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.look.overflow !== ""
        text: root.look.overflow
        textFormat: Text.PlainText
        font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
        color: Tok.t3
        Accessible.ignored: true
    }
}
