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

    padding: Metrics.inset.menu
    background: MenuCard {
        implicitWidth: root.cardWidth
    }
}
