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

    // The strip clips: it reaches past the chips by a focus ring's halo,
    // and a chip the keyboard reaches is scrolled into view.
    Flickable {
        id: flick
        readonly property real ring: Metrics.space.xs
        x: strip.padX - flick.ring
        y: Metrics.space.s - flick.ring
        width: parent.width - strip.padX * 2 + flick.ring * 2
        height: chipsRow.implicitHeight + flick.ring * 2
        contentWidth: chipsRow.implicitWidth + flick.ring * 2
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        // Keeps room for the ring on both sides of the chip.
        function reveal(chip: Item) {
            flick.contentX = ControlRules.revealOffset(flick.contentX, flick.width, flick.contentWidth,
                                                       chipsRow.x + chip.x, chip.width,
                                                       flick.ring, flick.ring);
        }

        Row {
            id: chipsRow
            x: flick.ring
            y: flick.ring
            spacing: Metrics.space.snug
            Repeater {
                id: chips
                model: strip.screenModel.filters
                delegate: Chip {
                    id: chip
                    required property string modelData
                    required property int index
                    label: modelData
                    selected: index === strip.screenModel.filter
                    onAction: strip.screenModel.filter = index
                    onActiveFocusChanged: {
                        if (chip.activeFocus)
                            flick.reveal(chip);
                    }
                }
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
}
