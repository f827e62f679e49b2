import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One recent meeting on the home screen: template and star, the title
// wrapped over as many lines as it needs, the date and length, the first
// four speakers and the status. The whole card is one button; hover only
// swaps the border, unanimated. A two-finger swipe to the right deletes it
// behind the undo toast, through the entries the screen hands it.
T.AbstractButton {
    id: root

    required property meetingEntry meeting
    required property MeetingEntries entries
    readonly property alias card: card
    readonly property alias titleText: titleText
    readonly property alias star: star
    readonly property alias status: status
    readonly property alias swipe: swipe

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    padding: 0
    implicitWidth: 240
    implicitHeight: column.implicitHeight + column.y * 2
    Accessible.role: Accessible.Button
    Accessible.name: meeting.spokenName
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    SwipeToDelete {
        id: swipe
        anchors.fill: parent
        deleteAction: root.entries.swipeDelete
        deleteArgument: root.meeting.id

        ContinuousRect {
            id: card
            width: swipe.width
            height: swipe.height
            radius: Metrics.radius.popover
            color: Tok.surface
            borderColor: root.hovered ? Tok.borderStrong : Tok.border
            borderWidth: Metrics.dim.hairline

            ColumnLayout {
                id: column
                x: 14
                y: 12
                width: card.width - x * 2
                spacing: 7

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug

                    TemplatePill {
                        visible: root.meeting.templateName !== ""
                        text: root.meeting.templateName
                        tint: Tok.t2
                    }
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 1
                    }
                    IconView {
                        id: star
                        visible: root.meeting.starred
                        icon: "star"
                        size: 15
                        color: Tok.warn
                        Accessible.role: Accessible.Graphic
                        Accessible.name: qsTr("Starred")
                    }
                }
                Text {
                    id: titleText
                    Layout.fillWidth: true
                    text: root.meeting.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ComponentRules.font(false, 13.5 * Environment.uiScale, Font.DemiBold)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 13.5 * 1.3 * Environment.uiScale
                    color: Tok.t1
                }
                Text {
                    Layout.fillWidth: true
                    text: root.meeting.when + " \u00b7 " + root.meeting.duration
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 12 * 1.4 * Environment.uiScale
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                RowLayout {
                    id: footer
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug

                    AvatarStack {
                        id: avatars
                        people: root.meeting.people
                        max: 4
                        size: 20
                        outline: Tok.surface
                        avatarSpacing: 1
                    }
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 1
                    }
                    MeetingStatus {
                        id: status
                        meeting: root.meeting
                        size: 11
                        // In a narrow column the avatars keep their faces
                        // and the status, after its tone's icon, ends in an
                        // ellipsis; its tooltip holds the whole word.
                        maximumWidth: column.width - avatars.width - footer.spacing * 2
                    }
                }
            }
        }
    }
    FocusRing {
        anchors.fill: parent
        radius: Metrics.radius.popover
        visible: root.activeFocus
    }
}
