pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One meeting's Info tab: the audio, transcription, AI and storage cards
// two by two (one column at xs and s), the talk time of each speaker, and
// the buttons that open the delete-audio and delete-meeting alerts for this
// meeting. It keeps no state: `info` reads the library afresh.
//
//     MeetingDetailScreen { infoTab: Qt.resolvedUrl("DetailInfoTab.qml") }
Item {
    id: root

    // The screen's model, which owns this tab's presenter.
    required property MeetingDetailModel detail
    property bool inspectorVisible: false
    readonly property DetailInfoTabModel info: root.detail.info
    readonly property bool narrow: WindowLayout.context.atMostS
    // The page's inset from the tab's sides, the room between its cards, and
    // a card's inset from its sides (from its top and bottom, the space scale's m).
    readonly property real pageInsetX: narrow ? Metrics.space.l : Metrics.space.xl
    readonly property real cardGap: Metrics.space.block
    readonly property real cardInsetX: Metrics.space.block
    readonly property alias grid: grid

    // A button in the danger colour: framed as a secondary button with its
    // icon, or borderless.
    component DangerButton: T.AbstractButton {
        id: danger
        property string iconName: ""
        property bool framed: false
        property string help
        focusPolicy: Qt.TabFocus
        leftPadding: Metrics.space.m
        rightPadding: Metrics.space.m
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Metrics.dim.hitTarget
        opacity: enabled ? 1 : 0.45
        Accessible.role: Accessible.Button
        Accessible.name: danger.text
        Accessible.description: danger.help
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (danger.enabled) danger.clicked()
        ToolTip.visible: danger.hovered && danger.help.length > 0
        ToolTip.text: danger.help
        Keys.onReturnPressed: danger.clicked()
        Keys.onEnterPressed: danger.clicked()

        background: Item {
            ContinuousRect {
                anchors.fill: parent
                visible: danger.framed
                radius: Metrics.radius.button
                color: danger.hovered ? Tok.fill : Tok.surface
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline
            }
            FocusRing {
                anchors.fill: parent
                radius: Metrics.radius.button
                visible: danger.visualFocus
            }
        }
        contentItem: Row {
            spacing: Metrics.space.tight
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                visible: danger.iconName !== ""
                icon: danger.iconName
                size: 15
                color: Tok.danger
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: danger.text
                textFormat: Text.PlainText
                font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
                color: Tok.danger
            }
        }
    }

    component CardFrame: ContinuousRect {
        radius: Metrics.radius.popover
        color: Tok.surface
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: root.pageInsetX
            y: root.narrow ? 14 : 18
            width: Math.min(820, scroller.availableWidth - root.pageInsetX * 2)
            spacing: root.cardGap

            GridLayout {
                id: grid
                Layout.fillWidth: true
                columns: root.narrow ? 1 : 2
                columnSpacing: root.cardGap
                rowSpacing: root.cardGap

                Repeater {
                    model: root.info.cards
                    delegate: CardFrame {
                        id: card
                        required property string cardID
                        required property string icon
                        required property string title
                        // Its detailInfoFact values.
                        required property var rows
                        objectName: AccessibilityID.detailInfoCard(card.cardID)
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: cardColumn.implicitHeight + Metrics.space.m * 2
                        Accessible.role: Accessible.Grouping
                        Accessible.name: card.title

                        ColumnLayout {
                            id: cardColumn
                            x: root.cardInsetX
                            y: Metrics.space.m
                            width: parent.width - root.cardInsetX * 2
                            spacing: Metrics.space.xxs

                            SectionLabel {
                                Layout.bottomMargin: Metrics.space.snug
                                text: card.title
                                icon: card.icon
                                tint: Tok.t2
                                weight: Font.Bold
                            }
                            Repeater {
                                model: card.rows
                                delegate: InfoRow {
                                    required property detailInfoFact modelData
                                    Layout.fillWidth: true
                                    key: modelData.key
                                    value: modelData.value
                                    mono: modelData.mono
                                }
                            }
                        }
                    }
                }
            }

            CardFrame {
                objectName: AccessibilityID.detailInfoCard("speakers")
                Layout.fillWidth: true
                implicitHeight: talkColumn.implicitHeight + Metrics.space.m * 2
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTr("SPEAKERS · TALK TIME")

                ColumnLayout {
                    id: talkColumn
                    x: root.cardInsetX
                    y: Metrics.space.m
                    width: parent.width - root.cardInsetX * 2
                    spacing: Metrics.space.snug

                    SectionLabel {
                        Layout.bottomMargin: Metrics.space.xxs
                        text: qsTr("SPEAKERS · TALK TIME")
                        icon: "record_voice_over"
                        tint: Tok.t2
                        weight: Font.Bold
                    }
                    Text {
                        visible: talkRows.count === 0
                        text: qsTr("No transcript lines yet.")
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                    }
                    Repeater {
                        id: talkRows
                        model: root.info.talk
                        delegate: RowLayout {
                            id: talkRow
                            required property string name
                            required property string initials
                            required property int slot
                            required property real share
                            required property string clock
                            required property string percent
                            required property string lines
                            Layout.fillWidth: true
                            spacing: Metrics.space.group
                            Accessible.role: Accessible.StaticText
                            Accessible.name: talkRow.name + ", " + talkRow.clock + ", "
                                             + talkRow.percent + ", " + talkRow.lines

                            SpeakerAvatar {
                                initials: talkRow.initials
                                slot: talkRow.slot
                                size: 20
                            }
                            Text {
                                Layout.preferredWidth: 150
                                text: talkRow.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Tok.t1
                                Styled.textStyle: Type.Control
                            }
                            Item {
                                id: track
                                Layout.fillWidth: true
                                Layout.preferredHeight: 6
                                ContinuousRect {
                                    anchors.fill: parent
                                    radius: height / 2
                                    color: Tok.fill
                                }
                                ContinuousRect {
                                    width: Math.max(track.width * talkRow.share, 4)
                                    height: parent.height
                                    radius: height / 2
                                    color: talkRow.slot === 0
                                        ? Tok.me : Tok.speaker(talkRow.slot)
                                }
                            }
                            Text {
                                Layout.preferredWidth: 52
                                horizontalAlignment: Text.AlignRight
                                text: talkRow.clock
                                textFormat: Text.PlainText
                                font: ComponentRules.font(true, Type.size(Type.Secondary), Font.Normal)
                                color: Tok.t1
                            }
                            Text {
                                Layout.preferredWidth: 38
                                horizontalAlignment: Text.AlignRight
                                text: talkRow.percent
                                textFormat: Text.PlainText
                                font: ComponentRules.font(true, Type.size(Type.Secondary), Font.Normal)
                                color: Tok.t2
                            }
                            Text {
                                Layout.preferredWidth: 64
                                horizontalAlignment: Text.AlignRight
                                text: talkRow.lines
                                textFormat: Text.PlainText
                                color: Tok.t3
                                Styled.textStyle: Type.Meta
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.topMargin: Metrics.space.xs
                Layout.bottomMargin: root.narrow ? Metrics.space.xxl : 40
                spacing: Metrics.space.group

                DangerButton {
                    objectName: AccessibilityID.detailDeleteAudio
                    text: qsTr("Delete audio, keep transcript")
                    iconName: "delete"
                    framed: true
                    enabled: root.info.canDeleteAudio
                    help: !root.info.hasAudio ? qsTr("No audio on this computer")
                          : root.info.waitsForTranscript
                                ? qsTr("No transcript yet: its audio is needed to make it")
                                : !root.info.canDeleteMeeting
                                      ? qsTr("Stop the recording before deleting its audio")
                                      : qsTr("Delete audio, keep transcript")
                    onClicked: root.info.requestDeleteAudio()
                }
                DangerButton {
                    objectName: AccessibilityID.detailDeleteMeeting
                    text: qsTr("Delete meeting…")
                    enabled: root.info.canDeleteMeeting
                    help: root.info.canDeleteMeeting
                          ? qsTr("Delete meeting…")
                          : qsTr("Stop the recording before deleting this meeting")
                    onClicked: root.info.requestDeleteMeeting()
                }
            }
        }
    }
}
