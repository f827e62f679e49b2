pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// One group of settings rows: its caption, when it has one, over a card of
// its rows with a rule between each two. A group of rows that are only read
// (`keyed`, the keyboard shortcuts) is one Tab stop, a list whose current
// row holds the focus, ringed and read as its label and value; Up and Down
// move it, and let the pane scroll past either end.
Column {
    id: root

    required property SettingsViewModel viewModel
    required property int groupIndex
    property string caption
    property bool showsCaption: false
    property QtObject rowsModel
    property bool keyed: false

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

        FocusScope {
            id: rowList

            // The row the keys are on, kept while the focus is elsewhere.
            property int current: 0

            // Moves the focus to the row `by` away; false past either end.
            function step(by: int): bool {
                const next = rowList.current + by;
                if (!root.keyed || next < 0 || next >= rows.count)
                    return false;
                rows.itemAt(next).forceActiveFocus(Qt.TabFocusReason);
                return true;
            }

            width: parent.width
            height: rowColumn.implicitHeight
            activeFocusOnTab: root.keyed
            Accessible.role: Accessible.List
            Accessible.name: root.showsCaption ? root.caption : root.viewModel.title
            Accessible.ignored: !root.keyed
            Keys.onUpPressed: event => event.accepted = rowList.step(-1)
            Keys.onDownPressed: event => event.accepted = rowList.step(1)

            Column {
                id: rowColumn
                x: 14
                width: parent.width - x * 2

                Repeater {
                    id: rows
                    model: root.rowsModel
                    delegate: SettingsRowView {
                        id: row
                        width: rowColumn.width
                        viewModel: root.viewModel
                        groupIndex: root.groupIndex
                        keyed: root.keyed
                        ringInset: rowColumn.x
                        focus: root.keyed && row.index === rowList.current
                        onActiveFocusChanged: {
                            if (row.activeFocus)
                                rowList.current = row.index;
                        }
                    }
                }
            }
        }
    }
}
