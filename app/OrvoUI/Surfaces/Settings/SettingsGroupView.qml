pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// One group of settings rows: its caption, when it has one, over a card of
// its rows with a rule between each two.
Column {
    id: root

    required property SettingsViewModel viewModel
    required property int groupIndex
    property string caption
    property bool showsCaption: false
    property QtObject rowsModel

    spacing: Metrics.space.snug

    Text {
        visible: root.showsCaption
        leftPadding: Metrics.space.xs
        text: root.caption
        textFormat: Text.PlainText
        font: Type.ui(Type.size(Type.Secondary) * Environment.uiScale, Font.Bold)
        color: Tok.t2
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Card {
        width: root.width
        height: rowColumn.implicitHeight
        radius: Metrics.radius.popover
        fill: Tok.surface
        border: Tok.border

        Column {
            id: rowColumn
            x: 14
            width: parent.width - x * 2

            Repeater {
                model: root.rowsModel
                delegate: SettingsRowView {
                    width: rowColumn.width
                    viewModel: root.viewModel
                    groupIndex: root.groupIndex
                }
            }
        }
    }
}
