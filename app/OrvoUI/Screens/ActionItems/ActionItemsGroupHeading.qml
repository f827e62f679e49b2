import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// A meeting's title and "<when> · N items" over its rows in the action
// items' list.
Item {
    id: heading
    property string title
    property string header
    implicitHeight: headingRow.implicitHeight + Metrics.space.l + Metrics.space.xs

    RowLayout {
        id: headingRow
        y: Metrics.space.l
        width: parent.width
        spacing: Metrics.space.s
        Accessible.role: Accessible.Heading
        Accessible.name: heading.title + " " + heading.header

        IconView {
            icon: "description"
            size: 15
            color: Tok.t2
        }
        Text {
            // A row item that does not fill keeps its preferred width
            // whatever the room; filling up to its own width, the title
            // elides when the row runs short.
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: heading.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: ComponentRules.font(false, Type.size(Type.Secondary), Font.Bold)
            color: Tok.t2
        }
        Text {
            // Whole, the rest of the row after the title.
            Layout.fillWidth: true
            Layout.minimumWidth: Math.ceil(implicitWidth)
            text: heading.header
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tok.t3
            Styled.textStyle: Type.Secondary
        }
    }
}
