pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The player under the transcript in medium and wide windows: skips,
// play/pause, the time, the waveform over the speaker timeline with the
// bookmarks, the duration and the speed, under the notice of a track that
// cannot be heard; the wide no-audio bar when the audio cannot be played.
Rectangle {
    id: root

    required property MeetingPlayerModel player
    readonly property bool playable: player.audioState === "playable"

    color: Tok.bg2
    implicitHeight: playable ? 66 + notice.room : noAudio.implicitHeight

    Hairline {
        edge: Qt.TopEdge
        color: Tok.border
    }

    NoAudioBar {
        id: noAudio
        anchors.fill: parent
        visible: !root.playable
        player: root.player
    }

    PlayerTrackNotice {
        id: notice
        anchors.top: parent.top
        anchors.left: controls.left
        anchors.right: controls.right
        anchors.topMargin: Metrics.space.group
        visible: root.playable && notice.shown
        player: root.player
    }

    RowLayout {
        id: controls
        anchors.fill: parent
        anchors.topMargin: Metrics.space.group + notice.room
        anchors.bottomMargin: Metrics.space.m
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: Metrics.space.m
        visible: root.playable

        IconButton {
            objectName: AccessibilityID.playerBack
            iconName: "replay_10"
            size: 20
            color: Tok.t1
            help: root.player.backHelp
            frame: 28
            onActivated: root.player.back()
        }
        PlayButton {
            playing: root.player.isPlaying
            size: 36
            help: root.player.playHelp
            onActivated: root.player.togglePlayback()
        }
        IconButton {
            objectName: AccessibilityID.playerForward
            iconName: "forward_10"
            size: 20
            color: Tok.t1
            help: root.player.forwardHelp
            frame: 28
            onActivated: root.player.forward()
        }
        Text {
            objectName: AccessibilityID.playerTime
            Layout.preferredWidth: 46
            text: root.player.currentTimeText
            textFormat: Text.PlainText
            font: Type.mono(Type.size(Type.Secondary), Font.Medium)
            color: Tok.t1
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Current time")
            Accessible.description: text
        }
        Item {
            id: strip
            Layout.fillWidth: true
            Layout.preferredHeight: 44

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: Metrics.space.xs

                PlayerWaveform {
                    width: parent.width
                    height: 30
                    player: root.player
                    full: true
                }
                SeekableTimeline {
                    width: parent.width
                    height: 4
                    player: root.player
                    spanOpacity: 0.55
                }
            }
            // Over the strip, taking no clicks.
            Repeater {
                model: root.player.bookmarks

                BookmarkDiamond {
                    id: diamond
                    required property real modelData
                    required property int index
                    objectName: AccessibilityID.playerBookmark(index)
                    size: 9
                    x: modelData * strip.width - diamond.size / 2
                    y: -2 - diamond.size / 2
                    Accessible.ignored: true
                }
            }
        }
        Text {
            text: root.player.durationText
            textFormat: Text.PlainText
            font: Type.mono(Type.size(Type.Secondary), Font.Medium)
            color: Tok.t2
        }
        RateButton {
            player: root.player
        }
    }
}
