import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The line a playing bar shows over its controls while one of the
// meeting's two tracks cannot be heard (its file gone or undecodable):
// which one, why, and that only the other is heard. Nothing, and no room,
// while every track plays.
Item {
    id: root

    required property MeetingPlayerModel player
    readonly property bool shown: player.trackNotice !== ""
    // What a bar leaves for the notice above its controls.
    readonly property real room: shown ? implicitHeight + Metrics.space.xs : 0

    objectName: AccessibilityID.playerTrackNotice
    visible: shown
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: notice.text

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Metrics.space.snug

        IconView {
            Layout.alignment: Qt.AlignTop
            icon: root.player.missingTrack === "me" ? "mic_off" : "volume_off"
            size: Type.size(Type.Body)
            color: Tok.t2
        }
        Text {
            id: notice
            Layout.fillWidth: true
            text: root.player.trackNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Styled.textStyle: Type.Meta
            color: Tok.t2
            Accessible.ignored: true
        }
    }
}
