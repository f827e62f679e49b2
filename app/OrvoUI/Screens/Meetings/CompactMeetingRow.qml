pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem

// A meeting in the compact layout: one line 32 high of star, title, (from
// M) the workspace's name and the status, then the date and the duration.
// It tints at once while hovered.
MeetingInteractions {
    id: root

    property bool showsFolder: false
    readonly property bool hovering: hover.hovered
    readonly property alias star: star
    readonly property alias titleText: titleText
    readonly property alias folderText: folderText

    implicitHeight: 32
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
            anchors.fill: parent
            anchors.leftMargin: WindowLayout.context.padX
            anchors.rightMargin: WindowLayout.context.padX
            spacing: Metrics.space.s

            // The 28-point star overhangs its 22-point slot on both sides.
            Item {
                Layout.preferredWidth: 22
                Layout.fillHeight: true

                StarButton {
                    id: star
                    anchors.centerIn: parent
                    meeting: root.meeting
                    entries: root.entries
                }
            }
            Text {
                id: titleText
                Layout.fillWidth: true
                // Left, not the side the text's direction picks, so that
                // every title starts beside its star.
                horizontalAlignment: Text.AlignLeft
                text: root.meeting.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t1
                Styled.textStyle: Type.Body
            }
            Text {
                id: folderText
                visible: root.sizeClass >= 2 && root.showsFolder
                         && root.meeting.folderName !== ""
                text: root.meeting.folderName
                textFormat: Text.PlainText
                maximumLineCount: 1
                color: Tok.t3
                Styled.textStyle: Type.Footnote
            }
            Item {
                visible: root.sizeClass >= 2
                Layout.preferredWidth: 122
                Layout.preferredHeight: status.implicitHeight
                clip: true

                MeetingStatus {
                    id: status
                    meeting: root.meeting
                    size: 11
                    maximumWidth: parent.width
                }
            }
            Text {
                Layout.preferredWidth: 130
                horizontalAlignment: Text.AlignRight
                text: root.meeting.when
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
            Text {
                Layout.preferredWidth: 92
                horizontalAlignment: Text.AlignRight
                text: root.meeting.duration
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t3
                font: ComponentRules.font(true, Type.size(Type.Label), Font.Medium)
            }
        }
        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }
}
