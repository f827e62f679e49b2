import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One term as two lines, where the window has no room for the table: the
// term with its type, languages and times seen, then its definition and
// what it is heard as. A double click opens the term in the term sheet and
// a right click asks for its menu.
Item {
    id: line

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
    readonly property bool current: ListView.isCurrentItem && line.view.activeFocus
    readonly property alias secondLine: second
    readonly property alias termLine: termText
    readonly property alias kindLine: kind
    readonly property alias seenLine: seenCount
    // A right click at `at`.
    signal menuRequested(point at)

    objectName: AccessibilityID.glossaryRow(term)
    width: line.view.width
    height: column.implicitHeight + 18
    Accessible.role: Accessible.ListItem
    Accessible.name: line.term + ", " + line.definition + ", heard as " + line.aliases

    Column {
        id: column
        x: WindowLayout.context.padX
        y: 9
        width: line.width - WindowLayout.context.padX * 2
        spacing: Metrics.space.xxs

        // A term longer than the line wraps (anywhere, when it has no
        // spaces) in what the type, the languages and the times seen leave
        // it, and in at least half the line, where the type gives way. In
        // whole points, as the layout places its items.
        RowLayout {
            id: first
            readonly property real termRoom: Math.floor(Math.max(
                first.width / 2, first.width - Math.ceil(kind.implicitWidth)
                - Math.ceil(seenCount.implicitWidth) - first.spacing * 2))
            width: parent.width
            spacing: Metrics.space.s

            Text {
                id: termText
                Layout.alignment: Qt.AlignBaseline
                Layout.maximumWidth: first.termRoom
                Layout.minimumWidth: Math.min(termText.implicitWidth, first.width / 2)
                text: line.term
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t1
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(13 * 1.4 * Environment.uiScale)
                Styled.textStyle: Type.BodyStrong
            }
            Text {
                id: kind
                Layout.alignment: Qt.AlignBaseline
                Layout.fillWidth: true
                // The languages are stored "|"-separated.
                text: line.type + " · " + line.language.split("|").join(", ")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t3
                Styled.textStyle: Type.Footnote
            }
            Text {
                id: seenCount
                Layout.alignment: Qt.AlignBaseline
                Layout.minimumWidth: seenCount.implicitWidth
                text: line.seen + "×"
                textFormat: Text.PlainText
                color: Tok.t2
                font: ComponentRules.font(true, Type.size(Type.Label) * Environment.uiScale, Font.Medium)
            }
        }
        Text {
            id: second
            width: parent.width
            // Styled only for the colour of "Heard as"; every piece is escaped.
            text: line.screenModel.secondLine(line.definition, line.aliases, Tok.t3)
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(12 * 1.4 * Environment.uiScale)
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
    }
    Binding {
        when: line.ListView.isCurrentItem
        target: line.view
        property: "currentTerm"
        value: line.term
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
    // A click makes the row the current one and the keys go on from it.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: {
            line.view.currentIndex = line.index;
            line.view.forceActiveFocus();
        }
        onDoubleTapped: line.screenModel.openTerm(line.term)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => line.menuRequested(eventPoint.position)
    }
    // Inside the row, by the reach of its halo: the list clips what is
    // drawn outside it.
    FocusRing {
        anchors.fill: parent
        anchors.margins: Metrics.space.xs
        visible: line.current
    }
}
