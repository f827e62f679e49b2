import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// One term the demo library suggests from recent meetings, as a card of
// the side panel: the term with what it was heard as, the note, and Add,
// which saves it to the glossary.
Card {
    id: card

    required property glossarySuggestionFace modelData
    // The side column's width, not the card's: the card's comes while the
    // side column lays itself out, too late for the card's height to
    // follow a note that wraps.
    required property real columnWidth
    required property GlossaryScreenModel screenModel

    implicitHeight: cardColumn.implicitHeight + Metrics.space.s * 2
    radius: Metrics.radius.frame
    fill: Tok.surface
    border: Tok.border

    Column {
        id: cardColumn
        x: Metrics.space.group
        y: Metrics.space.s
        width: card.columnWidth - Metrics.space.group * 2
        spacing: Metrics.space.snug

        Row {
            width: parent.width
            spacing: Metrics.space.snug

            Text {
                id: suggestionTerm
                text: card.modelData.term
                textFormat: Text.PlainText
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
            }
            Text {
                anchors.baseline: suggestionTerm.baseline
                width: Math.max(0, parent.width - suggestionTerm.width - Metrics.space.snug)
                text: card.modelData.heard
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t3
                Styled.textStyle: Type.Footnote
            }
        }
        Text {
            width: parent.width
            text: card.modelData.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Meta
        }
        OrvoButton {
            text: qsTr("Add")
            kind: "primary"
            styleHeight: 22
            paddingX: Metrics.space.s
            fontSize: Type.size(Type.Caption)
            fontWeight: Font.DemiBold
            radius: Metrics.radius.chip
            Accessible.name: qsTr("Add ") + card.modelData.term
            onActivated: card.screenModel.addSuggestion(card.modelData.term)
        }
    }
}
