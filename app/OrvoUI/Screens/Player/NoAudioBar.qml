import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// What the player bars show when the meeting's audio cannot be played: the
// icon, why (missing files, no audio, or what stopped the player), and in
// the wide form the timeline (still seeking the transcript) and the
// duration. The compact form cuts its texts.
Item {
    id: root

    required property MeetingPlayerModel player
    property bool compact: false
    readonly property bool missing: player.audioState === "missing"
    // Missing only because the drive that holds it is not there now: not
    // to be read as deleted.
    readonly property bool unreachable: missing && player.audioUnreachable
    readonly property bool unplayable: player.audioState === "unplayable"

    objectName: AccessibilityID.playerNoAudio
    implicitHeight: row.implicitHeight + Metrics.space.group + Metrics.space.m
    Accessible.role: Accessible.StaticText
    Accessible.name: title.text + ". " + explanation.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: Metrics.space.group
        anchors.bottomMargin: Metrics.space.m
        anchors.leftMargin: root.compact ? Metrics.space.block : 20
        anchors.rightMargin: root.compact ? Metrics.space.block : 20
        spacing: Metrics.space.m

        Rectangle {
            readonly property real side: root.compact ? 28 : 36
            Layout.preferredWidth: side
            Layout.preferredHeight: side
            radius: side / 2
            color: Tok.fill

            IconView {
                anchors.centerIn: parent
                icon: "volume_off"
                size: 18
                color: Tok.t3
            }
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: root.compact
            Layout.minimumWidth: root.compact ? 0 : implicitWidth

            Text {
                id: title
                Layout.fillWidth: true
                text: root.unplayable ? qsTr("Can’t play the recording")
                                      : root.unreachable ? qsTr("Drive not available")
                                      : root.missing ? qsTr("Audio file not found")
                                                     : qsTr("No audio on this computer")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Type.ui(Type.size(Type.Control), Font.DemiBold)
                color: Tok.t1
                Accessible.ignored: true
            }
            Text {
                id: explanation
                objectName: AccessibilityID.playerNoAudioExplanation
                Layout.fillWidth: true
                // Without transcript lines (a meeting still waiting for its
                // transcript) nothing is said to be kept.
                text: root.unplayable
                      ? root.player.unplayableReason
                      : root.unreachable
                        ? (root.player.hasTranscript
                           ? qsTr("The recording’s drive isn’t available. The transcript is complete.")
                           : qsTr("The recording’s drive isn’t available."))
                      : root.missing
                        ? (root.player.hasTranscript
                           ? qsTr("The recording isn’t on this computer. The transcript is complete.")
                           : qsTr("The recording isn’t on this computer."))
                        : root.player.hasTranscript
                          ? qsTr("Deleted or never recorded · the transcript is kept.")
                          : qsTr("Deleted or never recorded.")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                Styled.textStyle: Type.Meta
                color: Tok.t2
                Accessible.ignored: true
            }
        }
        SeekableTimeline {
            visible: !root.compact
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            player: root.player
            spanOpacity: 0.45
            help: qsTr("Click to jump to that moment in the transcript")
        }
        Text {
            visible: !root.compact
            text: root.player.durationText
            textFormat: Text.PlainText
            font: Type.mono(Type.size(Type.Secondary), Font.Medium)
            color: Tok.t3
        }
    }
}
