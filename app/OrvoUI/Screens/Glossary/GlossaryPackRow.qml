import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One pack of terms in the side panel: its icon, name and count, and
// whether it is installed; read as one static text. The row takes no
// press, so the drawn "Add" of a pack not installed is read as its state,
// not as a command.
Item {
    id: pack

    required property glossaryPackFace modelData

    implicitHeight: packRow.implicitHeight + Metrics.space.snug * 2
    Accessible.role: Accessible.StaticText
    Accessible.name: pack.modelData.name + ", " + pack.modelData.count
                     + ", " + (pack.modelData.installed ? qsTr("Installed") : qsTr("Not installed"))

    Hairline {
        edge: Qt.TopEdge
        color: Tok.border
    }
    RowLayout {
        id: packRow
        y: Metrics.space.snug
        width: pack.width
        spacing: Metrics.space.s

        IconView {
            icon: pack.modelData.icon
            size: 18
            color: Tok.t2
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: pack.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
            }
            Text {
                Layout.fillWidth: true
                text: pack.modelData.count
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Footnote
            }
        }
        Text {
            text: pack.modelData.installed ? qsTr("Installed") : qsTr("Add")
            textFormat: Text.PlainText
            color: pack.modelData.installed ? Tok.localText : Tok.accentText
            font: ComponentRules.font(false, Type.size(Type.Label) * Environment.uiScale, Font.DemiBold)
        }
    }
}
