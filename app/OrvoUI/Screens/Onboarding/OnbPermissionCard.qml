import QtQuick
import Orvo.App
import Orvo.DesignSystem

// One track's card on the permissions page: its icon, title and subtitle,
// the state as a status label, the one button that helps in that state,
// and under a hairline either a note or (in the demo flow) a level test
// with constant values.
Card {
    id: root

    required property string icon
    required property string title
    required property string subtitle
    required property string statusIcon
    required property string statusText
    required property color statusColor
    property string note: ""
    // The demo flow's level test in place of the note.
    property bool levelTest: false
    property string testLabel: ""
    property real level: 0
    property string result: ""
    property color resultColor: Tok.t2
    property bool allowButton: false
    // Empty: no "Open Sound Settings".
    property string pane: ""
    property bool primaryOpen: false
    signal allow()
    signal open(string pane)

    implicitHeight: column.height + column.y * 2
    radius: Metrics.radius.card
    fill: Tok.surface
    border: Tok.border
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title

    Column {
        id: column
        x: 16
        y: 14
        width: root.width - x * 2
        spacing: Metrics.space.group

        // In a narrow card the state and its buttons go under the title.
        Item {
            id: headerRow
            readonly property bool stacked: column.width < 480
            width: column.width
            height: headerRow.stacked ? tile.height + Metrics.space.s + trailing.height : tile.height

            Rectangle {
                id: tile
                width: 34
                height: width
                radius: 9
                color: Tok.fill

                IconView {
                    anchors.centerIn: parent
                    icon: root.icon
                    size: 20
                }
            }
            Column {
                x: tile.width + Metrics.space.m
                y: (34 - height) / 2
                width: headerRow.width - x
                       - (headerRow.stacked ? 0 : trailing.width + Metrics.space.m)
                spacing: 1

                Text {
                    width: parent.width
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t1
                    Styled.textStyle: Type.BodyStrong
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    width: parent.width
                    text: root.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                id: trailing
                x: headerRow.stacked ? 0 : headerRow.width - trailing.width
                y: headerRow.stacked ? tile.height + Metrics.space.s : (tile.height - trailing.height) / 2
                spacing: Metrics.space.m

                StatusLabel {
                    objectName: AccessibilityID.onboardingPermissionStatus(root.icon)
                    anchors.verticalCenter: parent.verticalCenter
                    icon: root.statusIcon
                    text: root.statusText
                    tint: root.statusColor
                    size: 12
                    weight: Font.DemiBold
                }
                CompactPrimaryButton {
                    objectName: AccessibilityID.onboardingAllowMicrophone
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.allowButton
                    text: qsTr("Allow microphone")
                    fontSize: Type.size(Type.Secondary)
                    onActivated: root.allow()
                }
                CompactButton {
                    objectName: AccessibilityID.onboardingOpenSoundSettings(root.pane)
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.pane !== ""
                    text: qsTr("Open Sound Settings")
                    kind: root.primaryOpen ? "primary" : "secondary"
                    fontSize: Type.size(Type.Secondary)
                    fontWeight: root.primaryOpen ? Font.DemiBold : Font.Normal
                    onActivated: root.open(root.pane)
                }
            }
        }
        Item {
            width: column.width
            height: (root.levelTest ? testRow.height : noteText.height) + Metrics.space.group

            Hairline {
                edge: Qt.TopEdge
                color: Tok.border
            }
            Text {
                id: noteText
                y: 10
                width: parent.width
                visible: !root.levelTest
                text: root.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                id: testRow
                y: 10
                width: parent.width
                height: resultText.implicitHeight
                visible: root.levelTest

                Text {
                    id: label
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.testLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                Rectangle {
                    id: track
                    anchors.left: label.right
                    anchors.leftMargin: Metrics.space.group
                    anchors.right: resultText.left
                    anchors.rightMargin: Metrics.space.group
                    anchors.verticalCenter: parent.verticalCenter
                    height: 6
                    radius: height / 2
                    color: Tok.fill

                    Rectangle {
                        width: track.width * Math.max(0, Math.min(1, root.level))
                        height: track.height
                        radius: height / 2
                        color: Tok.local
                    }
                }
                Text {
                    id: resultText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.result
                    textFormat: Text.PlainText
                    color: root.resultColor
                    Styled.textStyle: Type.Secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
