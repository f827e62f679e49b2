pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// The Ask screen's history column: "Ask" with the new-chat button (its
// header takes the toolbar's leading inset while it shows), then today's
// questions newest first, or in the demo library before anything was
// asked its fixed history, whose entries bring the demonstration back.
//
//     AskHistoryColumn { screen: screenModel; inset: 104 }
Item {
    id: root

    required property AskScreenModel screen
    property real inset: 0
    readonly property alias newChatButton: newChat

    implicitWidth: 220
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("History")

    Item {
        id: header
        width: root.width
        height: Metrics.dim.toolbar

        Text {
            x: root.inset + 16
            width: Math.max(0, newChat.x - x - Metrics.space.s)
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Ask")
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            Styled.textStyle: Type.Headline
            color: Tok.t1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        IconButton {
            id: newChat
            objectName: AccessibilityID.askNewChat
            anchors.right: parent.right
            anchors.rightMargin: Metrics.space.group
            anchors.verticalCenter: parent.verticalCenter
            iconName: "edit_square"
            size: 18
            color: Tok.t2
            frame: 28
            // The command table binds no key to a new chat: the hint
            // drops it.
            help: CommandKeys.hint(qsTr("New chat"), "newChat")
            onActivated: root.screen.newChat()
        }
    }
    Flickable {
        id: list
        y: header.height
        width: root.width
        height: Math.max(0, root.height - header.height)
        clip: true
        contentWidth: width
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: rows
            x: 8
            width: list.width - x * 2
            spacing: 1

            Repeater {
                model: root.screen.historyRows

                Item {
                    id: row
                    required property askHistoryFace modelData
                    required property int index

                    width: rows.width
                    implicitHeight: row.modelData.header ? headerText.implicitHeight + 14
                                                         : entry.implicitHeight

                    Text {
                        id: headerText
                        visible: row.modelData.header
                        x: 8
                        y: 10
                        width: row.width - x * 2
                        text: row.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Styled.textStyle: Type.Caption
                        color: Tok.t3
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    T.AbstractButton {
                        id: entry
                        visible: !row.modelData.header
                        enabled: row.modelData.pressable
                        width: row.width
                        implicitHeight: entryText.implicitHeight + Metrics.space.snug * 2
                        focusPolicy: row.modelData.pressable ? Qt.StrongFocus : Qt.NoFocus
                        onClicked: root.screen.pressHistory(row.index)
                        Keys.onReturnPressed: root.screen.pressHistory(row.index)
                        Accessible.role: row.modelData.pressable ? Accessible.Button : Accessible.StaticText
                        Accessible.name: row.modelData.label
                        Accessible.selected: row.modelData.selected
                        // Qt 6.4 runs no press action of a button: it takes a click's path.
                        Accessible.onPressAction: if (entry.enabled) entry.clicked()

                        background: ContinuousRect {
                            radius: Metrics.radius.control
                            color: row.modelData.selected
                                   ? (Environment.colorScheme === "dark" ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.075))
                                   : "transparent"
                            FocusRing {
                                anchors.fill: parent
                                radius: Metrics.radius.control
                                visible: entry.visualFocus
                            }
                        }
                        Text {
                            id: entryText
                            width: entry.width
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: Metrics.space.s
                            rightPadding: Metrics.space.s
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Styled.textStyle: Type.Control
                            color: Tok.t1
                        }
                    }
                }
            }
        }
    }
    Hairline {
        edge: Qt.RightEdge
        color: Tok.border
    }
}
