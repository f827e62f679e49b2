pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The header of one speaker turn of a stored meeting: avatar, the name (a
// click on it opens or closes this turn's rename popover for speakers that
// can be renamed), and where the voice was heard. It reports itself to the
// popover layer, takes dragged speakers and lines, drags as its speaker and
// carries the speaker menu ("Merge into", "Rename…"). The header is the one
// Tab stop: Return, Enter and Space do what a click on the name does, the
// menu keys open the menu.
SpeakerPopoverAnchor {
    id: root

    required property DetailTranscriptTabModel tab
    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    required property turnHeaderFace header
    property list<speakerChoiceFace> choices: []

    readonly property string firstLineID: header.firstLineID
    readonly property bool renameable: header.renameable
    // A rename changes no row, only the revision; it is used, so that a
    // compiled binding keeps the read.
    readonly property speakerPersonFace person: root.speakers.person(
        root.speakers.revision >= 0 ? root.speakerID : "")

    speakerID: header.speakerID
    lineCount: () => root.tab.lineCount(root.speakerID)
    implicitWidth: editing.implicitWidth
    implicitHeight: editing.implicitHeight
    // The widest a name stands before it is cut short, and how far its hover
    // wash and focus ring reach past it towards the leading side.
    readonly property real nameMaxWidth: 400
    readonly property real nameWashLead: Metrics.space.snug

    // A key the name's click answers to; another header's keys go on.
    function renameByKey(event: KeyEvent) {
        if (root.renameable)
            root.tab.toggleRename(root.turnID);
        else
            event.accepted = false;
    }

    SpeakerHeaderEditing {
        id: editing
        speakerID: root.speakerID
        scope: root.scope
        speakers: root.speakers
        turnID: root.turnID
        firstLineID: root.firstLineID
        choices: root.choices
        Keys.onReturnPressed: (event) => root.renameByKey(event)
        Keys.onEnterPressed: (event) => root.renameByKey(event)
        Keys.onSpacePressed: (event) => root.renameByKey(event)

        Row {
            spacing: Metrics.space.s
            Accessible.role: Accessible.Grouping
            Accessible.name: root.header.name

            SpeakerAvatar {
                anchors.verticalCenter: parent.verticalCenter
                initials: root.person.initials
                slot: root.person.slot
                size: 22
            }
            Item {
                id: nameButton
                visible: root.renameable
                anchors.verticalCenter: parent.verticalCenter
                // Padded 6 all round the hit area, drawn 6 towards the
                // leading side so the name lines up with plain names.
                implicitWidth: nameRow.implicitWidth + 12 - root.nameWashLead
                implicitHeight: nameRow.implicitHeight + 4
                // Reached by the header's keys, not a Tab stop of its own;
                // assistive technologies still press it.
                Accessible.role: Accessible.Button
                Accessible.name: root.header.name
                Accessible.description: qsTr("Rename or merge this speaker. Drag onto another speaker to merge.")
                Accessible.onPressAction: root.tab.toggleRename(root.turnID)

                ContinuousRect {
                    x: -root.nameWashLead
                    width: parent.width + root.nameWashLead
                    height: parent.height
                    radius: Metrics.radius.chip
                    color: nameHover.hovered ? ControlRules.hoverWash(Environment.colorScheme) : "transparent"
                }
                Row {
                    id: nameRow
                    x: 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, root.nameMaxWidth)
                        text: root.header.name
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: Tok.t1
                        Styled.textStyle: Type.BodyStrong
                        Accessible.ignored: true
                    }
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "expand_more"
                        size: 14
                        color: Tok.t3
                    }
                }
                HoverHandler {
                    id: nameHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: root.tab.toggleRename(root.turnID)
                }
                // Not over the popover the name opened.
                ToolTip.visible: nameHover.hovered && !root.open
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: nameButton.Accessible.description
            }
            Text {
                visible: !root.renameable
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.nameMaxWidth)
                text: root.header.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                visible: root.header.presence.length > 0
                objectName: AccessibilityID.speakerPresence(root.speakerID)
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: presenceText.implicitWidth + Metrics.space.tight * 2
                implicitHeight: presenceText.implicitHeight + 2
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Heard")
                Accessible.description: root.header.presence

                ContinuousRect {
                    anchors.fill: parent
                    radius: height / 2
                    color: Tok.fill
                }
                Text {
                    id: presenceText
                    anchors.centerIn: parent
                    text: root.header.presence
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Footnote
                    Accessible.ignored: true
                }
                HoverHandler {
                    id: presenceHover
                }
                ToolTip.visible: presenceHover.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Where Orvo heard this voice: in the room is your mic, remote is the system audio (a call or a video)")
            }
        }
    }
}
