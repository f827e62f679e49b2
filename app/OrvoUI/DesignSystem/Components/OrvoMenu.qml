import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// A menu of the app: its entries `Metrics.inset.menu` in from the
// `MenuCard` it stands on, which is `cardWidth` wide at least (220 unless
// the menu says otherwise).
//
//     OrvoMenu { cardWidth: 200; MenuEntry { text: qsTr("Rename…") } }
Menu {
    id: root

    // The width a menu's card takes unless it says otherwise.
    readonly property real standardWidth: 220
    property real cardWidth: standardWidth

    // The widest entry's own width, for a card as wide as its entries: an
    // entry's `naturalWidth` (its whole text's) where it has one, else its
    // implicit width.
    function widestEntry(): real {
        let widest = 0;
        for (let i = 0; i < root.count; ++i) {
            const entry = root.itemAt(i);
            if (entry)
                widest = Math.max(widest, entry.naturalWidth !== undefined ? entry.naturalWidth
                                                                            : entry.implicitWidth);
        }
        return widest;
    }

    padding: Metrics.inset.menu
    background: MenuCard {
        implicitWidth: root.cardWidth
    }
}
