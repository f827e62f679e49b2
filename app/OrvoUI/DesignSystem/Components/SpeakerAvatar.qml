import QtQuick
import Orvo.DesignSystem

// A person's initials on the colour of their speaker slot; slot 0, the
// user, always takes the "me" colours. Decoration: the row that holds it
// names the person.
Item {
    id: root

    required property string initials
    required property int slot
    required property real size
    // Null, or the colour of a 2-point ring around the avatar.
    property var outline: null
    property bool unassigned: false

    readonly property bool isMe: slot === 0
    readonly property color fillColor: isMe ? Tok.me
        : unassigned ? Tok.fill
        : Tok.speakerFill(slot)
    readonly property color ringColor: isMe ? Tok.me : Tok.speaker(slot)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        visible: root.outline !== null
        anchors.centerIn: parent
        width: root.size + 4
        height: width
        radius: width / 2
        color: root.outline !== null ? root.outline : "transparent"
    }
    Rectangle {
        anchors.centerIn: parent
        width: root.size
        height: width
        radius: width / 2
        color: root.fillColor
        border.color: root.ringColor
        border.width: ComponentRules.ringWidth(root.size)
    }
    Text {
        anchors.centerIn: parent
        width: root.size
        horizontalAlignment: Text.AlignHCenter
        text: root.initials
        textFormat: Text.PlainText
        font: ComponentRules.font(false, ComponentRules.initialsSize(root.size), Font.Bold)
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: font.pointSize * 0.6
        color: root.isMe ? Tok.onMe : Tok.t1
    }
}
