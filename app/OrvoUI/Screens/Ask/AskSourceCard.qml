import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// One source of an answer: the meeting and the line's time over the
// speaker's avatar, name and quote. The whole card is one button; the
// title is cut to one line, the quote wraps as far as it needs.
T.AbstractButton {
    id: card

    required property int index
    required property askSourceFace modelData
    signal opened()

    readonly property alias meetingText: meetingText
    readonly property alias quoteText: quoteText

    objectName: AccessibilityID.askSource(index)
    // The card's corners, and how far its content stands in from its edges.
    readonly property real cornerRadius: 9
    readonly property real insetX: 11
    readonly property real insetY: 9
    implicitHeight: content.implicitHeight + insetY * 2
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: modelData.meeting + ", " + modelData.time + ", " + modelData.name + ": "
                     + modelData.quote
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (card.enabled) card.clicked()
    onClicked: card.opened()

    background: FocusedFill {
        radius: card.cornerRadius
        color: card.hovered ? Tok.fill : Tok.surface
        borderColor: Tok.border
        borderWidth: 1
        focused: card.visualFocus
    }
    // Children, not the deferred contentItem: the parts have ids.
    Item {
        anchors.fill: parent

        Column {
            id: content
            x: card.insetX
            y: card.insetY
            width: Math.max(0, card.width - card.insetX * 2)
            spacing: Metrics.space.tight

            Row {
                width: content.width
                height: Math.max(meetingText.implicitHeight, 13)
                spacing: Metrics.space.snug

                IconView {
                    id: documentIcon
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "description"
                    size: 13
                    color: Tok.t2
                }
                Text {
                    id: meetingText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, content.width - documentIcon.width - time.width - Metrics.space.snug * 2)
                    text: card.modelData.meeting
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t2
                    Styled.textStyle: Type.Footnote
                }
                Row {
                    id: time
                    anchors.verticalCenter: parent.verticalCenter

                    Item {
                        width: 12
                        height: width
                        anchors.verticalCenter: parent.verticalCenter
                        IconView {
                            anchors.centerIn: parent
                            icon: "play_arrow"
                            size: 10
                            color: Tok.accentText
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.modelData.time
                        textFormat: Text.PlainText
                        color: Tok.accentText
                        font.family: Fonts.mono
                        font.pixelSize: 10.5 * Environment.uiScale
                        font.weight: Font.Medium
                    }
                }
            }
            Row {
                width: content.width
                spacing: 7

                SpeakerAvatar {
                    id: avatar
                    initials: card.modelData.initials
                    slot: card.modelData.slot
                    size: 18
                }
                InlineMarkdownText {
                    id: quoteText
                    width: Math.max(0, content.width - avatar.width - parent.spacing)
                    // The bold name leads the quote in one wrapping paragraph.
                    lead: card.modelData.name
                    markdown: card.modelData.quote
                    font: Type.font(Type.Control, Environment.uiScale)
                    leadFont: Type.font(Type.BodyStrong, Environment.uiScale)
                    // The card takes the click, not the text.
                    selectByMouse: false
                    enabled: false
                }
            }
        }
    }
}
