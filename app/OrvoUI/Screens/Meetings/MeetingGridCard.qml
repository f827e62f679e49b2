pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem

// A meeting in the cards layout: title (two lines at most) and star,
// status, date and duration, and at the bottom the speakers, the workspace
// and the first tag with the count of the others. Hovered, it lifts: a
// raised fill, a stronger border and a scale of 1.008, eased over 0.15 s
// (at once under static motion).
MeetingInteractions {
    id: root

    property bool showsFolder: false
    readonly property bool hovering: hover.hovered
    readonly property alias star: star
    readonly property alias titleText: titleText
    readonly property alias card: card
    readonly property alias firstTag: firstTag
    readonly property alias moreTags: moreTags
    readonly property alias folderChip: folderChip
    readonly property bool animates: !Environment.staticMotion

    radius: Metrics.radius.card
    implicitWidth: 260
    implicitHeight: Math.max(138, column.implicitHeight + column.anchors.margins * 2)
    scale: hovering ? 1.008 : 1

    Behavior on scale {
        enabled: root.animates
        NumberAnimation {
            duration: Metrics.motion.fastDuration
            easing.type: Easing.OutQuad
        }
    }

    HoverHandler {
        id: hover
    }

    ContinuousRect {
        id: card
        anchors.fill: parent
        radius: Metrics.radius.card
        color: root.hovering ? Tok.elev : Tok.surface
        borderColor: root.hovering ? Tok.borderStrong : Tok.border
        borderWidth: Metrics.dim.hairline

        Behavior on color {
            enabled: root.animates
            ColorAnimation {
                duration: Metrics.motion.fastDuration
                easing.type: Easing.OutQuad
            }
        }
        Behavior on borderColor {
            enabled: root.animates
            ColorAnimation {
                duration: Metrics.motion.fastDuration
                easing.type: Easing.OutQuad
            }
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: Metrics.space.block
            spacing: Metrics.space.group

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.s

                Text {
                    id: titleText
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    // Left, not the side the text's direction picks, so that
                    // every card's title starts at its left edge.
                    horizontalAlignment: Text.AlignLeft
                    text: root.meeting.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: Tok.t1
                    Styled.textStyle: Type.BodyStrong
                }
                StarButton {
                    id: star
                    Layout.alignment: Qt.AlignTop
                    meeting: root.meeting
                    entries: root.entries
                    // Drawn up and to the right of its place; the layout
                    // keeps the place.
                    transform: Translate {
                        x: 6
                        y: -4
                    }
                }
            }
            MeetingStatus {
                meeting: root.meeting
                size: 12
            }
            Row {
                spacing: Metrics.space.snug

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "schedule"
                    size: 13
                    color: Tok.t3
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.meeting.when
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "·"
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Secondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.meeting.duration
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: Tok.t2
                    font: ComponentRules.font(true, Type.size(Type.Secondary), Font.Medium)
                }
            }
            Item {
                Layout.fillHeight: true
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.snug

                AvatarStack {
                    people: root.meeting.people
                    max: 4
                    size: 22
                    outline: Tok.win
                    avatarSpacing: -1
                }
                Item {
                    Layout.fillWidth: true
                }
                MeetingFolderChip {
                    id: folderChip
                    visible: root.showsFolder && root.meeting.folderName !== ""
                    name: root.meeting.folderName
                }
                TagView {
                    id: firstTag
                    visible: root.meeting.tags.length > 0
                    text: root.meeting.tags.length > 0 ? "#" + root.meeting.tags[0] : ""
                    size: 10.5
                    tint: Tok.t2
                }
                Text {
                    id: moreTags
                    visible: root.meeting.tags.length > 1
                    text: "+" + (root.meeting.tags.length - 1)
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Footnote
                }
            }
        }
    }
}
