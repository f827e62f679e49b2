import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// One directory entry: avatar, name over "role · N meetings", and the
// voice badge; 8 points of room below the first row, the user's.
T.AbstractButton {
    id: row

    required property int index
    required property string personID
    required property string name
    required property string initials
    required property int slot
    required property string subtitle
    required property string voice
    required property string voiceIcon
    required property string voiceToken
    property bool selected: false
    property bool keyboardCurrent: false
    signal chosen()

    readonly property real gapBelow: index === 0 ? Metrics.space.s : 0
    readonly property alias nameText: nameText
    readonly property alias subtitleText: subtitleText
    readonly property alias badge: badge

    implicitHeight: content.implicitHeight + 14 + gapBelow
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + subtitle + ", " + voice
    Accessible.selected: selected
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (row.enabled) row.clicked()
    onClicked: chosen()

    background: Item {
        ContinuousRect {
            width: row.width
            height: row.height - row.gapBelow
            radius: Metrics.radius.frame
            color: row.selected ? Tok.sel : row.hovered ? Tok.hover : "transparent"
        }
        FocusRing {
            width: row.width
            height: row.height - row.gapBelow
            radius: Metrics.radius.frame
            visible: row.keyboardCurrent
        }
    }
    // Children, not the deferred contentItem: the parts have ids.
    Item {
        width: row.width
        height: row.height
        Row {
            id: content
            x: Metrics.space.s
            y: 7
            width: Math.max(0, row.width - x * 2)
            spacing: Metrics.space.group

            SpeakerAvatar {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                initials: row.initials
                slot: row.slot
                size: 30
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, content.width - avatar.width - badge.width
                                - content.spacing * 2)
                spacing: 1

                Text {
                    id: nameText
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Styled.textStyle: Type.BodyEmphasis
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 13 * 1.4
                    color: Tok.t1
                }
                Text {
                    id: subtitleText
                    width: parent.width
                    text: row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Styled.textStyle: Type.Meta
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 11.5 * 1.4
                    color: Tok.t2
                }
            }
            VoiceBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                voice: row.voice
                icon: row.voiceIcon
                token: row.voiceToken
                size: 10.5
            }
        }
    }
}
