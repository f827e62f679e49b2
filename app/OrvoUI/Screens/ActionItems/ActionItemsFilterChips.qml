pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The filter chips under the toolbar, one selected, in a strip that scrolls
// sideways where the window is too narrow for all of them.
Item {
    id: strip

    required property ActionItemsScreenModel screenModel
    required property real padX
    readonly property alias chips: chips

    implicitHeight: chipsRow.implicitHeight + Metrics.space.s * 2

    Flickable {
        x: strip.padX
        y: Metrics.space.s
        width: parent.width - strip.padX * 2
        height: chipsRow.implicitHeight
        contentWidth: chipsRow.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        Row {
            id: chipsRow
            spacing: Metrics.space.snug
            Repeater {
                id: chips
                model: strip.screenModel.filters
                delegate: Chip {
                    required property string modelData
                    required property int index
                    label: modelData
                    selected: index === strip.screenModel.filter
                    onAction: strip.screenModel.filter = index
                }
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
}
