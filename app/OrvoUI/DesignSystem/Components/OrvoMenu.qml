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

    property real cardWidth: 220

    padding: Metrics.inset.menu
    background: MenuCard {
        implicitWidth: root.cardWidth
    }
}
