import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One template on the templates screen: icon tile, name and kind, the
// description (wrapped, never cut), the output sections as chips and the
// rule under a hairline (always there, also when empty). The whole card is
// one button; the border strengthens at once under the pointer.
AbstractButton {
    id: card

    required property templateFace item
    // The templates screen's library, which opens the card's template.
    required property TemplateLibrary library
    readonly property bool hovering: hover.hovered
    readonly property alias chips: chips
    readonly property alias ruleText: ruleText
    // The card's corners, which its focus ring follows.
    readonly property real cornerRadius: 11

    implicitWidth: 240
    implicitHeight: column.implicitHeight + column.y * 2
    padding: 0
    hoverEnabled: true
    activeFocusOnTab: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: card.item.name
    Accessible.description: card.item.description
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    onClicked: card.library.open(card.item.name)

    HoverHandler {
        id: hover
    }

    background: Card {
        radius: card.cornerRadius
        fill: Tok.surface
        border: card.hovering ? Tok.borderStrong : Tok.border

        FocusRing {
            anchors.fill: parent
            radius: card.cornerRadius
            visible: card.visualFocus
        }
    }

    Item {
        anchors.fill: parent

        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - x * 2
            spacing: 9

            Row {
                width: parent.width
                spacing: Metrics.space.s

                ContinuousRect {
                    id: tile
                    width: 30
                    height: width
                    radius: Metrics.radius.frame
                    color: Tok.accentSoft

                    IconView {
                        anchors.centerIn: parent
                        icon: card.item.icon
                        size: 18
                        color: Tok.accentText
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - tile.width - kind.implicitWidth - parent.spacing * 2
                    text: card.item.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t1
                    Styled.textStyle: Type.BodyStrong
                }
                Text {
                    id: kind
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.item.kind
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Footnote
                }
            }
            Text {
                width: parent.width
                text: card.item.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
            Flow {
                id: chips
                width: parent.width
                spacing: Metrics.space.xs
                visible: card.item.sections.length > 0

                Repeater {
                    model: card.item.sections
                    delegate: ContinuousRect {
                        id: chip
                        required property string modelData
                        width: chipText.implicitWidth + chipText.x * 2
                        height: chipText.implicitHeight + chipText.y * 2
                        radius: Metrics.radius.tag
                        color: Tok.fill

                        Text {
                            id: chipText
                            x: 6
                            y: 1
                            text: chip.modelData
                            textFormat: Text.PlainText
                            color: Tok.t1
                            Styled.textStyle: Type.Footnote
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: ruleRow.implicitHeight + ruleRow.y

                Hairline {
                    edge: Qt.TopEdge
                    color: Tok.border
                }
                Row {
                    id: ruleRow
                    y: 8
                    width: parent.width
                    spacing: Metrics.space.xs

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "bolt"
                        size: 13
                        color: Tok.t2
                    }
                    Text {
                        id: ruleText
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 17
                        text: card.item.rule
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tok.t2
                        Styled.textStyle: Type.Meta
                    }
                }
            }
        }
    }
}
