pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The demo library's answered question on the Ask screen: the question,
// the answer's points each citing the sample meeting (a chip opens its
// transcript), five buttons that only show what an answer offers, and the
// box of what was sent. Laid out like the conversation.
//
//     AskDemoAnswer { screen: screenModel; columnWidth: 664 }
Flickable {
    id: root

    required property AskScreenModel screen
    property real columnWidth: 664

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 44
    boundsBehavior: Flickable.StopAtBounds
    ScrollIndicator.vertical: ScrollIndicator {}

    Column {
        id: column
        x: 28
        y: 22
        width: root.columnWidth
        spacing: Metrics.space.l

        UserBubble {
            width: column.width
            text: root.screen.demoQuestion
        }
        AIMessage {
            id: message
            width: column.width

            Text {
                width: message.column.width
                text: qsTr("Across 3 meetings, the client’s position settled like this:")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: message.font
                lineHeightMode: Text.FixedHeight
                lineHeight: message.lineHeight
                color: Tok.t1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: root.screen.demoPoints

                Item {
                    id: point
                    required property askDemoPointFace modelData
                    width: message.column.width
                    implicitHeight: pointText.implicitHeight

                    Rectangle {
                        // On the first line's middle.
                        y: Math.max(0, (pointText.lineHeight - height) / 2)
                        width: 5
                        height: width
                        radius: width / 2
                        color: Tok.t3
                    }
                    CitationText {
                        id: pointText
                        x: 13
                        width: point.width - 13
                        passage: point.modelData.text
                        cites: point.modelData.cites
                        size: 13.5
                        extraLineSpacing: 4
                        onCite: root.screen.openDemoCitation()
                    }
                }
            }
            FlowRow {
                width: message.column.width
                spacing: Metrics.space.xs

                Repeater {
                    model: [
                        { title: qsTr("Copy"), icon: "content_copy" },
                        { title: qsTr("Save as note"), icon: "note_add" },
                        { title: qsTr("Make action items"), icon: "add_task" },
                        { title: qsTr("Regenerate"), icon: "refresh" },
                        { title: qsTr("Show sources"), icon: "format_list_bulleted" }
                    ]

                    // They only show what an answer offers.
                    ToolbarTextButton {
                        required property var modelData
                        title: modelData.title
                        iconName: modelData.icon
                        iconColor: Tok.t2
                        fontSize: Type.size(Type.Secondary)
                    }
                }
            }
            Rectangle {
                width: message.column.width
                implicitHeight: box.implicitHeight + Metrics.space.s * 2
                radius: Metrics.radius.banner
                color: "transparent"
                border.color: Tok.border
                border.width: Metrics.dim.hairline

                Column {
                    id: box
                    x: Metrics.space.group
                    y: Metrics.space.s
                    width: parent.width - x * 2
                    spacing: Metrics.space.xs

                    Text {
                        width: box.width
                        text: qsTr("CONTEXT SENT · 3 meetings · 14.6k tokens · $0.04")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: ComponentRules.font(false, Type.size(Type.Caption), Font.Bold)
                        color: Tok.t1
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        width: box.width
                        text: root.screen.demoContextMeetings
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Styled.textStyle: Type.Secondary
                        color: Tok.t2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
