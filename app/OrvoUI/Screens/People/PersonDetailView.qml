pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One person of the library: the back row (only with `showsBack`), the
// header with avatar, name and "role · N meetings", the voice card with
// the state, what it means and, with the demo library, its clips (display
// only), and the four newest meetings the person takes part in, each of
// which opens its summary. Everything is read from `PersonDetail`; the
// view changes nothing but the navigation. The screen hands it the detail,
// which the view points at `personID`.
//
//     PersonDetailView { detail: directory.detail; personID: "zofia"; showsBack: true }
Flickable {
    id: root

    required property PersonDetail detail
    property string personID
    property bool showsBack: false
    signal back()

    readonly property bool narrow: WindowLayout.context.atMostS
    readonly property real padY: narrow ? 14 : 22
    readonly property real padX: narrow ? 16 : 26
    readonly property alias stack: stack
    readonly property alias backRow: backRow
    readonly property alias nameText: nameText
    readonly property alias subtitleText: subtitleText
    readonly property alias voiceCard: voiceCard
    readonly property alias meetingRows: meetingRows

    Binding {
        target: root.detail
        property: "personID"
        value: root.personID
    }

    contentWidth: width
    contentHeight: stack.implicitHeight + padY * 2
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.Pane
    Accessible.name: root.detail.name

    ScrollBar.vertical: ScrollBar {}

    Column {
        id: stack
        x: root.padX
        y: root.padY
        width: Math.max(0, root.width - root.padX * 2)
        spacing: Metrics.space.l

        T.AbstractButton {
            id: backRow
            visible: root.showsBack
            implicitWidth: backLine.implicitWidth
            implicitHeight: backLine.implicitHeight
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("People")
            // Qt 6.4 runs no press action of a button: it takes a click's path.
            Accessible.onPressAction: if (backRow.enabled) backRow.clicked()
            Keys.onReturnPressed: root.back()
            Keys.onEnterPressed: root.back()
            onClicked: root.back()

            background: FocusRing {
                radius: Metrics.radius.control
                visible: backRow.visualFocus
            }
            Row {
                id: backLine
                spacing: Metrics.space.xxs
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "chevron_left"
                    size: 20
                    color: Tok.accentText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("People")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Body
                    color: Tok.accentText
                }
            }
        }

        Row {
            id: header
            width: stack.width
            spacing: Metrics.space.block

            SpeakerAvatar {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                initials: root.detail.initials
                slot: root.detail.slot
                size: 56
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, header.width - avatar.width - header.spacing)
                spacing: Metrics.space.xxs

                // A long name keeps the header to two lines; the whole name
                // is in its tooltip and its accessible name.
                Text {
                    id: nameText
                    width: parent.width
                    text: root.detail.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: ComponentRules.font(false, 19, Font.Bold)
                    color: Tok.t1
                    Accessible.role: Accessible.Heading
                    Accessible.name: root.detail.name
                    ToolTip.visible: nameText.truncated && nameHover.hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: root.detail.name

                    HoverHandler { id: nameHover }
                }
                Text {
                    id: subtitleText
                    width: parent.width
                    text: root.detail.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Styled.textStyle: Type.Body
                    color: Tok.t2
                }
            }
        }

        Item {
            id: voiceCard
            width: stack.width
            implicitHeight: voiceColumn.implicitHeight + voiceColumn.y * 2
            readonly property alias description: description
            readonly property alias clipRows: clipRows
            readonly property alias badge: badge
            readonly property alias titleText: titleText
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Voice profile")

            ContinuousRect {
                anchors.fill: parent
                radius: 11
                color: Tok.surface
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline
            }
            Column {
                id: voiceColumn
                x: Metrics.space.l
                y: Metrics.space.block
                width: Math.max(0, parent.width - x * 2)
                spacing: Metrics.space.m

                Row {
                    id: titleLine
                    width: parent.width
                    spacing: Metrics.space.s

                    VoiceBadge {
                        id: badge
                        anchors.verticalCenter: parent.verticalCenter
                        voice: root.detail.voice
                        icon: root.detail.voiceIcon
                        token: root.detail.voiceToken
                        size: 18
                        iconOnly: true
                    }
                    Text {
                        id: titleText
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, titleLine.width - badge.width - storedNote.width
                                        - titleLine.spacing * 2)
                        text: qsTr("Voice profile · ") + root.detail.voice
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Styled.textStyle: Type.BodyStrong
                        color: Tok.t1
                    }
                    Row {
                        id: storedNote
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "lock"
                            size: 13
                            color: Tok.t3
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Stored on this computer only")
                            textFormat: Text.PlainText
                            Styled.textStyle: Type.Meta
                            color: Tok.t3
                        }
                    }
                }
                Text {
                    id: description
                    width: parent.width
                    text: root.detail.voiceDescription
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Styled.textStyle: Type.Control
                    lineHeightMode: Text.FixedHeight
                    lineHeight: descriptionMetrics.height + 2.5
                    color: Tok.t2

                    FontMetrics {
                        id: descriptionMetrics
                        font: description.font
                    }
                }
                Column {
                    visible: root.detail.sampleStore
                    width: parent.width
                    spacing: Metrics.space.xs

                    Repeater {
                        id: clipRows
                        model: root.detail.clips
                        delegate: Item {
                            id: clipRow
                            required property personClipFace modelData
                            width: parent.width
                            implicitHeight: clipLine.implicitHeight + clipLine.y * 2
                            Accessible.role: Accessible.StaticText
                            Accessible.name: clipRow.modelData.quote + ", " + clipRow.modelData.source

                            Hairline {
                                edge: Qt.TopEdge
                                color: Tok.border
                            }
                            Row {
                                id: clipLine
                                y: Metrics.space.snug
                                width: parent.width
                                spacing: Metrics.space.group

                                Rectangle {
                                    id: playMark
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 24
                                    height: 24
                                    radius: 12
                                    color: Tok.fill
                                    IconView {
                                        anchors.centerIn: parent
                                        icon: "play_arrow"
                                        size: 12
                                        color: Tok.t1
                                    }
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(0, clipLine.width - playMark.width
                                                    - source.width - clipLine.spacing * 2)
                                    text: "“" + clipRow.modelData.quote + "”"
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    Styled.textStyle: Type.Control
                                    color: Tok.t1
                                }
                                Text {
                                    id: source
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: clipRow.modelData.source
                                    textFormat: Text.PlainText
                                    Styled.textStyle: Type.Meta
                                    color: Tok.t3
                                }
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: meetingsSection
            width: stack.width
            spacing: Metrics.space.xs

            SectionLabel {
                text: qsTr("MEETINGS")
                tint: Tok.t2
                weight: Font.Bold
            }
            Text {
                visible: meetingRows.count === 0
                topPadding: 7
                bottomPadding: 7
                text: qsTr("No meetings yet.")
                textFormat: Text.PlainText
                Styled.textStyle: Type.Control
                color: Tok.t2
            }
            Repeater {
                id: meetingRows
                model: root.detail.meetings
                delegate: T.AbstractButton {
                    id: meetingRow
                    required property personMeetingFace modelData
                    width: meetingsSection.width
                    implicitHeight: meetingLine.implicitHeight + 14
                    focusPolicy: Qt.TabFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: meetingRow.modelData.title + ", " + meetingRow.modelData.when
                    Accessible.onPressAction: if (meetingRow.enabled) meetingRow.clicked()
                    Keys.onReturnPressed: open()
                    Keys.onEnterPressed: open()
                    onClicked: open()

                    function open() {
                        AppBridge.navigation.openMeeting(meetingRow.modelData.id,
                                                         AppEnums.DetailTab.Summary);
                    }

                    background: Item {
                        Rectangle {
                            anchors.fill: parent
                            color: meetingRow.hovered ? Tok.hover : "transparent"
                        }
                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        FocusRing {
                            anchors.fill: parent
                            radius: Metrics.radius.tag
                            visible: meetingRow.visualFocus
                        }
                    }
                    Item {
                        width: meetingRow.width
                        height: meetingRow.height
                        Row {
                            id: meetingLine
                            y: 7
                            width: meetingRow.width
                            spacing: Metrics.space.group
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(0, meetingLine.width - when.width
                                                - meetingLine.spacing)
                                text: meetingRow.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: ComponentRules.font(false, Type.size(Type.Control), Font.DemiBold)
                                color: Tok.t1
                            }
                            Text {
                                id: when
                                anchors.verticalCenter: parent.verticalCenter
                                text: meetingRow.modelData.when
                                textFormat: Text.PlainText
                                Styled.textStyle: Type.Control
                                color: Tok.t2
                            }
                        }
                    }
                }
            }
        }
    }
}
