import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One term as a row of the glossary table: term, type, aliases,
// definition, languages and times seen in the table's columns, tinted
// while hovered. A double click opens the term in the term sheet, a right
// click asks for its menu, and a two-finger swipe deletes it behind the
// undo toast.
Item {
    id: row

    required property int index
    required property string term
    required property string type
    required property string aliases
    required property string definition
    required property string language
    required property string seen
    // The list the row is a delegate of, which holds its current term.
    required property ListView view
    required property GlossaryScreenModel screenModel
    required property real aliasesWidth
    required property real definitionWidth
    readonly property bool current: ListView.isCurrentItem && row.view.activeFocus
    readonly property bool dark: Environment.colorScheme === "dark"
    // A right click at `at`.
    signal menuRequested(point at)

    objectName: AccessibilityID.glossaryRow(term)
    width: row.view.width
    height: cells.implicitHeight + Metrics.space.s * 2
    Accessible.role: Accessible.ListItem
    Accessible.name: row.term + ", " + row.definition

    SwipeToDelete {
        id: swipe
        anchors.fill: parent
        deleteAction: row.screenModel.deleteTerm
        deleteArgument: row.term

        Rectangle {
            width: row.width
            height: row.height
            color: hover.hovered ? (row.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.04))
                                 : "transparent"

            Row {
                id: cells
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.group

                Text {
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.term
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t1
                    font: ComponentRules.font(false, Type.size(Type.Control) * Environment.uiScale, Font.Bold)
                }
                Text {
                    width: 84
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.type
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t2
                    Styled.textStyle: Type.Footnote
                }
                Text {
                    width: row.aliasesWidth
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.aliases
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                Text {
                    width: row.definitionWidth
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.definition
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(font.pixelSize * 1.2 + 2)
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                Text {
                    width: 58
                    anchors.verticalCenter: parent.verticalCenter
                    // The languages are stored "|"-separated.
                    text: row.language.split("|").join(" ")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Tok.t2
                    Styled.textStyle: Type.Mono
                }
                Text {
                    width: 50
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: row.seen
                    textFormat: Text.PlainText
                    color: Tok.t1
                    font: ComponentRules.font(true, Type.size(Type.Label) * Environment.uiScale, Font.Medium)
                }
            }
            Hairline {
                edge: Qt.BottomEdge
                color: Tok.border
            }
        }
    }
    Binding {
        when: row.ListView.isCurrentItem
        target: row.view
        property: "currentTerm"
        value: row.term
    }
    HoverHandler {
        id: hover
    }
    // A click makes the row the current one and the keys go on from it.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: {
            row.view.currentIndex = row.index;
            row.view.forceActiveFocus();
        }
        onDoubleTapped: row.screenModel.openTerm(row.term)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => row.menuRequested(eventPoint.position)
    }
    // Inside the row, by the reach of its halo: the list clips what is
    // drawn outside it.
    FocusRing {
        anchors.fill: parent
        anchors.margins: Metrics.space.xs
        visible: row.current
    }
}
