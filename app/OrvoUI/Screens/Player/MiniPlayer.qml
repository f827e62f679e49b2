import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The one-row player under the transcript in the two narrowest classes:
// play/pause, the playing line or the meeting's short title, the time and
// rate, and the button that opens the player sheet, under the notice of a
// track that cannot be heard.
Rectangle {
    id: root

    required property MeetingPlayerModel player
    readonly property bool playable: player.audioState === "playable"
    signal expand()

    color: Tok.bg2
    implicitHeight: playable ? row.implicitHeight + Metrics.space.s * 2 + notice.room
                             : noAudio.implicitHeight

    NoAudioBar {
        id: noAudio
        anchors.fill: parent
        visible: !root.playable
        compact: true
        player: root.player
    }

    PlayerTrackNotice {
        id: notice
        anchors.top: parent.top
        anchors.left: row.left
        anchors.right: row.right
        anchors.topMargin: Metrics.space.s
        visible: root.playable && notice.shown
        player: root.player
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Metrics.space.block
        anchors.rightMargin: Metrics.space.block
        anchors.topMargin: Metrics.space.s + notice.room
        anchors.bottomMargin: Metrics.space.s
        spacing: Metrics.space.group
        visible: root.playable

        PlayButton {
            playing: root.player.isPlaying
            size: 30
            help: root.player.playHelp
            onActivated: root.player.togglePlayback()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                objectName: AccessibilityID.playerLineLabel
                Layout.fillWidth: true
                text: root.player.lineLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Type.ui(Type.size(Type.Control), Font.DemiBold)
                color: Tok.t1
            }
            Text {
                objectName: AccessibilityID.playerTime
                Layout.fillWidth: true
                text: root.player.currentTimeText + " / " + root.player.durationText + " · "
                      + root.player.rateText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Styled.textStyle: Type.Mono
                color: Tok.t2
            }
        }
        IconButton {
            objectName: AccessibilityID.playerExpand
            iconName: "expand_less"
            size: 18
            color: Tok.t2
            help: qsTr("Expand player")
            frame: 28
            onActivated: root.expand()
        }
    }

    PlayerProgressLine {
        visible: root.playable
        position: root.player.position
    }
    Hairline {
        edge: Qt.TopEdge
        color: Tok.border
    }
}
