import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// A list row's menu: Delete, behind the screen's undo toast. It belongs to
// the screen, not to the row, which the entry may remove while it closes.
OrvoMenu {
    id: menu

    required property ActionItemsScreenModel screenModel
    property string itemID

    MenuEntry {
        text: qsTr("Delete")
        glyph: "delete"
        onTriggered: menu.screenModel.swipeDelete(menu.itemID)
    }
}
