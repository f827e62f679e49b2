pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// A meeting in the list layout: the star, the title over its workspace and
// tags, then the trailing columns of the window's width class in the
// widths `columns` gives (MeetingEntries.columns): date over status at XS,
// date and status at S, template, date, duration, speakers and status from
// M. It tints at once while hovered.
MeetingInteractions {
    id: root

    required property var columns
    property bool showsFolder: false
    readonly property bool hovering: hover.hovered
    readonly property alias star: star
    readonly property alias titleText: titleText
    // The workspace chip and the tags under the title.
    readonly property alias chips: chips
    readonly property alias speakers: speakers
    // Only while the library shows every workspace.
    readonly property bool namesFolder: showsFolder && root.entries.allFolders
                                        && meeting.folderName !== ""

    function column(index: int): real {
        return index < root.columns.length ? root.columns[index] : 0;
    }

    implicitHeight: Math.max(52, line.implicitHeight)
    // Rows of the list meet edge to edge: the ring stays within the row.
    ringInside: true

    HoverHandler {
        id: hover
    }

    Item {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: root.hovering ? Tok.hover : "transparent"
        }
        RowLayout {
            id: line
            anchors.fill: parent
            anchors.leftMargin: WindowLayout.context.padX
            anchors.rightMargin: WindowLayout.context.padX
            spacing: 0

            Item {
                Layout.preferredWidth: Metrics.dim.hitTarget
                Layout.fillHeight: true

                StarButton {
                    id: star
                    anchors.verticalCenter: parent.verticalCenter
                    meeting: root.meeting
                    entries: root.entries
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: Metrics.space.s
                Layout.bottomMargin: Metrics.space.s
                Layout.rightMargin: Metrics.space.m
                spacing: 3

                Text {
                    id: titleText
                    Layout.fillWidth: true
                    // Left, not the side the text's direction picks, so that
                    // every title starts beside its star and over its tags.
                    horizontalAlignment: Text.AlignLeft
                    text: root.meeting.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t1
                    Styled.textStyle: Type.BodyEmphasis
                }
                Row {
                    id: chips
                    Layout.fillWidth: true
                    visible: root.namesFolder || root.meeting.tags.length > 0
                    clip: true
                    spacing: Metrics.space.tight

                    MeetingFolderChip {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.namesFolder
                        name: root.meeting.folderName
                    }
                    // By count: a row the list hands another meeting keeps
                    // the tags it has and relabels them.
                    Repeater {
                        model: root.meeting.tags.length
                        TagView {
                            required property int index
                            // A repeater that lets its tags go unparents them
                            // first.
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            text: "#" + root.meeting.tags[index]
                            size: 10.5
                            tint: Tok.t2
                        }
                    }
                }
            }
            // From M: template, date, duration, speakers, status.
            Text {
                visible: root.sizeClass >= 2
                Layout.preferredWidth: root.column(0)
                horizontalAlignment: Text.AlignLeft  // a user's name, as the title
                text: root.meeting.templateName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
            Text {
                visible: root.sizeClass >= 1
                Layout.preferredWidth: root.column(root.sizeClass >= 2 ? 1 : 0)
                text: root.meeting.when
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
            Text {
                visible: root.sizeClass >= 2
                Layout.preferredWidth: root.column(2)
                text: root.meeting.duration
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t2
                font: ComponentRules.font(true, Type.size(Type.Secondary) * Environment.uiScale,
                                          Font.Medium)
            }
            Item {
                visible: root.sizeClass >= 2
                Layout.preferredWidth: root.column(3)
                Layout.preferredHeight: speakers.implicitHeight
                clip: true

                AvatarStack {
                    id: speakers
                    people: root.meeting.people
                    max: 4
                    size: 20
                    outline: Tok.win
                    avatarSpacing: -1
                }
            }
            Item {
                visible: root.sizeClass >= 1
                Layout.preferredWidth: root.column(root.sizeClass >= 2 ? 4 : 1)
                Layout.preferredHeight: wideStatus.implicitHeight
                clip: true

                MeetingStatus {
                    id: wideStatus
                    meeting: root.meeting
                    size: 12
                    maximumWidth: parent.width
                }
            }
            // XS: date over status in one block.
            Column {
                visible: root.sizeClass === 0
                Layout.preferredWidth: root.column(0)
                spacing: 3
                clip: true

                Text {
                    width: parent.width
                    text: root.meeting.when
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                MeetingStatus {
                    meeting: root.meeting
                    size: 11
                    maximumWidth: parent.width
                }
            }
        }
        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }
}
