pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The live summary panel's canned catch-up answers of sample mode: a
// header, then one card per answer with its question, time, text and cited
// times (chips that do nothing).
Item {
    id: root

    // Newest first.
    required property list<liveHistoryAnswer> answers

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Catch me up")

    Hairline {
        edge: Qt.TopEdge
    }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Metrics.space.group
            Layout.leftMargin: Metrics.space.block
            Layout.rightMargin: Metrics.space.block
            Layout.bottomMargin: Metrics.space.snug
            spacing: Metrics.space.snug
            IconView {
                icon: "auto_awesome"
                size: 16
                color: Tok.accentText
            }
            Text {
                text: qsTr("Catch me up")
                textFormat: Text.PlainText
                Styled.textStyle: Type.BodyStrong
                color: Tok.t1
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: qsTr("3 answers")
                textFormat: Text.PlainText
                Styled.textStyle: Type.Footnote
                color: Tok.t3
            }
        }
        Flickable {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: cards.implicitHeight + 10
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
            }
            Column {
                id: cards
                x: 10
                width: list.width - x * 2
                spacing: Metrics.space.s
                Repeater {
                    model: root.answers
                    delegate: Card {
                        id: card
                        required property liveHistoryAnswer modelData
                        width: cards.width
                        implicitHeight: answer.implicitHeight + answer.y * 2
                        radius: Metrics.radius.banner
                        Accessible.role: Accessible.Grouping
                        Accessible.name: card.modelData.question
                        ColumnLayout {
                            id: answer
                            x: 11
                            y: 9
                            width: parent.width - x * 2
                            spacing: Metrics.space.tight
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    Layout.fillWidth: true
                                    text: card.modelData.question
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Type.ui(Type.size(Type.Label), Font.Bold)
                                    color: Tok.t1
                                }
                                Text {
                                    text: card.modelData.at
                                    textFormat: Text.PlainText
                                    font: Type.mono(Type.size(Type.Meta), Font.Normal)
                                    color: Tok.t3
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: card.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                lineHeightMode: Text.FixedHeight
                                lineHeight: fontInfo.pixelSize * 1.2 + 2
                                Styled.textStyle: Type.Control
                                color: Tok.t2
                            }
                            Row {
                                spacing: Metrics.space.xs
                                Repeater {
                                    model: card.modelData.cites
                                    delegate: CitationChip {
                                        required property string modelData
                                        time: modelData
                                        size: 10
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
